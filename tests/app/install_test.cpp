// cmake --install into a scratch prefix, and the installed game started from there: it finds its
// assets under its own prefix, and without them says so in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/scratch_dir.h"
#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;

TEST(Install, LaysOutTheGameAndTheInstalledGameRunsFromItsPrefix) {
    ScratchDir dir;
    const fs::path prefix = dir / "prefix";
    const CommandRun install =
        runCommand(std::string(KALVORIN_CMAKE) + " --install " + shellQuoted(KALVORIN_BUILD_DIR) +
                   " --prefix " + shellQuoted(prefix));
    ASSERT_EQ(install.status, 0) << install.output;

    for (const char* file :
         {"bin/kalvorin", "bin/kalvorin-score-server", "share/kalvorin/pictures/splash.svg",
          "share/kalvorin/sounds/soundWin.wav", "share/kalvorin/fonts.ini",
          "share/applications/org.kalvorin.game.desktop",
          "share/icons/hicolor/scalable/apps/org.kalvorin.game.svg",
          "share/metainfo/org.kalvorin.game.metainfo.xml"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    const std::string desktop = fileText(prefix / "share/applications/org.kalvorin.game.desktop");
    EXPECT_NE(desktop.find("Exec=kalvorin"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=org.kalvorin.game"), std::string::npos);
    // No path of this machine's source tree is compiled in.
    const std::string binary = fileText(prefix / "bin/kalvorin");
    EXPECT_EQ(binary.find(std::string(KALVORIN_SOURCE_DIR) + "/assets"), std::string::npos);

    // Started from the prefix, away from the build tree, with no override.
    std::ofstream(dir / "script.txt")
        << "frames 40\nstate\nsnapshot " << (dir / "home.png").string() << "\nquit\n";
    // Under LeakSanitizer the game, like the tests, lets fontconfig keep its caches.
    std::ofstream(dir / "lsan.supp") << "leak:libfontconfig.so\n";
    const std::string game = "cd " + shellQuoted(dir.path()) + " && env -u KALVORIN_ASSETS " +
                             "LSAN_OPTIONS=suppressions=" + shellQuoted(dir / "lsan.supp") + " " +
                             shellQuoted(prefix / "bin/kalvorin") + " --headless --store " +
                             shellQuoted(dir / "p.db") + " --script " +
                             shellQuoted(dir / "script.txt");
    const CommandRun played = runCommand(game);
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("KalvorHomeView"), std::string::npos) << played.output;
    EXPECT_GT(fs::file_size(dir / "home.png"), 10000u);  // the home screen's art, not an empty one

    // Without its assets it says so in one line and ends.
    fs::remove_all(prefix / "share/kalvorin");
    const CommandRun bare = runCommand(game);
    EXPECT_EQ(bare.status, 1);
    EXPECT_EQ(bare.output.rfind("kalvorin: no game assets found", 0), 0u) << bare.output;
    EXPECT_EQ(std::count(bare.output.begin(), bare.output.end(), '\n'), 1) << bare.output;
}

}  // namespace

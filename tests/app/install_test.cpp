// cmake --install into a scratch prefix, and the installed game started from there: it finds its
// assets under its own prefix, and without them says so in one line. The package's metadata,
// documentation and man pages are checked as a distribution's tools check them, where installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/scratch_dir.h"
#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;

bool onPath(const std::string& tool) {
    return runCommand("command -v " + tool + " >/dev/null").status == 0;
}

// The long options a program's --help lists: the first word of each option line.
std::vector<std::string> helpOptions(const std::string& program) {
    const CommandRun help = runCommand(shellQuoted(program) + " --help");
    std::vector<std::string> options;
    std::istringstream lines(help.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.rfind("-", 0) != 0) continue;
        if (const auto at = first.find("--"); at != std::string::npos)
            options.push_back(first.substr(at));
    }
    return options;
}

// The targets of a Markdown file's relative links, without their #fragments.
std::vector<std::string> relativeLinks(const std::string& markdown) {
    static const std::regex link(R"(\]\(([^)\s]+)\))");
    std::vector<std::string> targets;
    for (auto it = std::sregex_iterator(markdown.begin(), markdown.end(), link);
         it != std::sregex_iterator(); ++it) {
        std::string target = (*it)[1];
        if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
        target = target.substr(0, target.find('#'));
        if (!target.empty()) targets.push_back(target);
    }
    return targets;
}

// The XDG base-directory variables the game's code reads (the score server is not the game).
std::set<std::string> xdgVariablesOfTheGame() {
    static const std::regex variable(R"re("(XDG_[A-Z_]+)")re");
    std::set<std::string> names;
    const fs::path src = fs::path(KALVORIN_SOURCE_DIR) / "src";
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file() ||
            entry.path().string().find("/src/server/") != std::string::npos)
            continue;
        const std::string text = fileText(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), variable);
             it != std::sregex_iterator(); ++it)
            names.insert((*it)[1]);
    }
    return names;
}

// A man page lists every option its program's --help lists: an option added to a program without
// its page fails here.
TEST(Install, EachManPageListsEveryOptionOfItsProgram) {
    const fs::path man = fs::path(KALVORIN_SOURCE_DIR) / "dist/man";
    for (const auto& [program, page] :
         {std::pair{KALVORIN_BINARY, man / "kalvorin.6"},
          std::pair{KALVORIN_SCORE_SERVER_BINARY, man / "kalvorin-score-server.8"}}) {
        SCOPED_TRACE(page.string());
        std::string text = fileText(page);
        // In roff a dash to be printed as typed is written \-.
        for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
        const std::vector<std::string> options = helpOptions(program);
        EXPECT_GE(options.size(), 3u);
        for (const std::string& option : options) {
            const bool listed = text.find(option + " ") != std::string::npos ||
                                text.find(option + "\n") != std::string::npos;
            EXPECT_TRUE(listed) << option;
        }
    }
}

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
          "share/metainfo/org.kalvorin.game.metainfo.xml", "share/doc/kalvorin/README.md",
          "share/doc/kalvorin/docs/settings.md", "share/doc/kalvorin/LICENSE",
          "share/man/man6/kalvorin.6", "share/man/man8/kalvorin-score-server.8"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    const std::string desktop = fileText(prefix / "share/applications/org.kalvorin.game.desktop");
    EXPECT_NE(desktop.find("Exec=kalvorin"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=org.kalvorin.game"), std::string::npos);
    const std::string metainfo = fileText(prefix / "share/metainfo/org.kalvorin.game.metainfo.xml");
    for (const char* part :
         {"<project_license>MIT</project_license>", "<developer id=\"org.kalvorin\">",
          "<url type=\"homepage\">", "<screenshot type=\"default\">",
          "<content_attribute id=\"social-info\">intense"})
        EXPECT_NE(metainfo.find(part), std::string::npos) << part;
    // Each screenshot named in the metadata is one of ours.
    for (const char* shot : {"home", "level-grid", "level"}) {
        EXPECT_NE(metainfo.find(std::string("/screenshots/") + shot + ".png"), std::string::npos);
        EXPECT_TRUE(fs::exists(fs::path(KALVORIN_SOURCE_DIR) / "dist/screenshots" /
                               (std::string(shot) + ".png")));
    }
    for (const auto& [tool, check] :
         {std::pair{"appstreamcli",
                    "appstreamcli validate --no-net " +
                        shellQuoted(prefix / "share/metainfo/org.kalvorin.game.metainfo.xml")},
          std::pair{"desktop-file-validate",
                    "desktop-file-validate " +
                        shellQuoted(prefix / "share/applications/org.kalvorin.game.desktop")}}) {
        if (!onPath(tool)) continue;
        const CommandRun checked = runCommand(check);
        EXPECT_EQ(checked.status, 0) << checked.output;
    }
    // Rendered as man would show them, without a warning from groff.
    if (onPath("man")) {
        for (const char* page :
             {"share/man/man6/kalvorin.6", "share/man/man8/kalvorin-score-server.8"}) {
            const CommandRun shown = runCommand("{ MANWIDTH=80 man --warnings -l " +
                                                shellQuoted(prefix / page) + " 2>&1 >/dev/null; }");
            EXPECT_EQ(shown.status, 0) << page;
            EXPECT_EQ(shown.output, "") << page;
        }
    }

    // The documentation's links lead somewhere in the installed tree.
    for (const char* doc :
         {"share/doc/kalvorin/README.md", "share/doc/kalvorin/docs/settings.md"}) {
        const fs::path page = prefix / doc;
        for (const std::string& target : relativeLinks(fileText(page)))
            EXPECT_TRUE(fs::exists(page.parent_path() / target)) << doc << " links " << target;
    }
    // The metadata has a release of the version the game tells, as has the game's man page.
    const CommandRun version = runCommand(shellQuoted(prefix / "bin/kalvorin") + " --version");
    ASSERT_EQ(version.output.rfind("kalvorin ", 0), 0u) << version.output;
    const std::string number = version.output.substr(9, version.output.find('\n') - 9);
    EXPECT_NE(metainfo.find("<release version=\"" + number + "\""), std::string::npos) << number;
    const std::string page = fileText(prefix / "share/man/man6/kalvorin.6");
    EXPECT_NE(page.find("\"Kalvorin " + number + "\""), std::string::npos) << number;
    // The game's man page names the files it keeps and the variables that place them.
    std::set<std::string> named = xdgVariablesOfTheGame();
    EXPECT_FALSE(named.empty());
    named.insert("rating.ini");
    named.insert("progress.db");
    for (const std::string& name : named) EXPECT_NE(page.find(name), std::string::npos) << name;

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

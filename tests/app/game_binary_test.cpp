// The game's own executable as CI, bots and players run it: headless, its exit code is the
// verdict, so it must be 0 after a clean run in every build, the sanitizer build included; in a
// window, what it says on standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/scratch_dir.h"
#include "support/child_process.h"
#include "support/shell_command.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int runGame(std::vector<std::string> args) {
    args.insert(args.begin(), KALVORIN_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(GameBinary, AWonLevelScriptEndsWithExitCodeZero) {
    ScratchDir dir;
    EXPECT_EQ(runGame({"--headless", "--store", (dir / "progress.db").string(), "--script",
                       KALVORIN_TEST_DIR "/scenarios/level01_win.txt"}),
              0);
}

// In a window without a sound device the game tells so in one line of its own: the sound
// library's own diagnostics (a line for each step of its failed search) are not printed. An empty
// ALSA configuration makes every machine one without a device.
TEST(GameBinary, WithoutASoundDeviceSaysSoInOneLine) {
    ScratchDir dir;
    std::ofstream(dir / "asound.conf") << "\n";
    std::ofstream(dir / "lsan.supp") << "leak:libfontconfig.so\nleak:libasound.so\n";
    const fs::path errors = dir / "stderr.txt";
    ChildProcess game({KALVORIN_BINARY, "--store", (dir / "progress.db").string()},
                      {{"SDL_VIDEODRIVER", "dummy"},
                       {"SDL_AUDIODRIVER", "alsa"},
                       {"ALSA_CONFIG_PATH", (dir / "asound.conf").string()},
                       {"LSAN_OPTIONS", "suppressions=" + (dir / "lsan.supp").string()}},
                      errors, dir / "stdout.txt");
    // The sound is opened before the window: once its line is there, what comes is the window's.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fileText(errors).find("sound is silent") == std::string::npos && !game.ended() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    game.stop(std::chrono::milliseconds(0));

    const std::string text = fileText(errors);
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
    std::istringstream lines(text);
    int silentLines = 0;
    for (std::string line; std::getline(lines, line);)
        silentLines += line.rfind("kalvorin: no audio device (", 0) == 0 &&
                       line.find("sound is silent") != std::string::npos;
    EXPECT_EQ(silentLines, 1) << text;
}

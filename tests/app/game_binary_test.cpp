// The game's own executable as CI, bots and players run it: headless, its exit code is the
// verdict, so it must be 0 after a clean run in every build, the sanitizer build included; in a
// window, what it says on standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

struct GameRun {
    int exitCode = -1;
    std::string error;  // what the game wrote on standard error
};

// Runs the game with `input` waiting in a pipe on standard input and in another on descriptor 3,
// which is what a shell's process substitution <(...) hands over as /dev/fd/3.
GameRun runGame(std::vector<std::string> args, const std::string& input = "") {
    ScratchDir dir;
    const std::string errorFile = (dir / "stderr.txt").string();
    int stdinPipe[2], fd3Pipe[2];
    if (pipe(stdinPipe) != 0 || pipe(fd3Pipe) != 0) return {};
    for (int writeEnd : {stdinPipe[1], fd3Pipe[1]}) {
        if (write(writeEnd, input.data(), input.size()) != ssize_t(input.size())) return {};
        close(writeEnd);
    }
    args.insert(args.begin(), KALVORIN_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fd3Pipe[0], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(stdinPipe[0]);
    close(fd3Pipe[0]);
    if (spawned != 0) return {};
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return {};
    std::ostringstream error;
    error << std::ifstream(errorFile).rdbuf();
    return {WEXITSTATUS(status), error.str()};
}

}  // namespace

TEST(GameBinary, AWonLevelScriptEndsWithExitCodeZero) {
    ScratchDir dir;
    EXPECT_EQ(runGame({"--headless", "--store", (dir / "progress.db").string(), "--script",
                       KALVORIN_TEST_DIR "/scenarios/level01_win.txt"})
                  .exitCode,
              0);
}

// A script read through standard input's name or a process substitution runs like a file; an
// empty one (/dev/null) runs no command and ends well.
TEST(GameBinary, EveryReadableScriptRuns) {
    ScratchDir dir;
    const std::string store = (dir / "progress.db").string();
    for (const char* script : {"/dev/stdin", "/dev/fd/3", "/dev/null"}) {
        const GameRun run =
            runGame({"--headless", "--store", store, "--script", script}, "state\nquit\n");
        EXPECT_EQ(run.exitCode, 0) << script << ": " << run.error;
    }
    const GameRun wrong =
        runGame({"--headless", "--store", store, "--script", "/dev/fd/3"}, "level 41\nquit\n");
    EXPECT_EQ(wrong.exitCode, 2) << "the script's own error answer still counts";
}

TEST(GameBinary, ABadValueIsOneLineAndExitTwo) {
    for (const char* value : {"nan", "-1"}) {
        const GameRun run = runGame({"--headless", "--screen-dpi", value});
        EXPECT_EQ(run.exitCode, 2) << value;
        EXPECT_EQ(run.error.find('\n'), run.error.size() - 1) << run.error;
    }
}

// Whatever part of the game has something to tell, the line starts with the game's name: the
// store, the settings file, the environment, the runner's snapshot and the sharing set-up each
// tell one here.
TEST(GameBinary, EveryLineOnStandardErrorStartsWithTheGamesName) {
    ScratchDir dir;
    std::ofstream(dir / "file") << "not a folder";
    std::ofstream(dir / "game.ini") << "no_such_setting = 1\nscore_server = ftp://x\n";
    setenv("KALVORIN_FACEBOOK_APP_ID", "123\n456", 1);
    // The sanitizer build's own report at exit (the suppressions it used) is not the game's.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const bool hadLsan = lsan != nullptr;
    const std::string lsanBefore = hadLsan ? lsan : "";
    setenv("LSAN_OPTIONS", (lsanBefore + (hadLsan ? ":" : "") + "print_suppressions=0").c_str(), 1);
    const GameRun run =
        runGame({"--headless", "--store", (dir / "file" / "progress.db").string(), "--config",
                 (dir / "game.ini").string()},
                "snapshot " + (dir / "no-folder" / "shot.png").string() + "\nquit\n");
    unsetenv("KALVORIN_FACEBOOK_APP_ID");
    hadLsan ? setenv("LSAN_OPTIONS", lsanBefore.c_str(), 1) : unsetenv("LSAN_OPTIONS");
    EXPECT_EQ(run.exitCode, 2) << "the failed snapshot is an error answer";
    std::istringstream lines(run.error);
    int told = 0;
    for (std::string line; std::getline(lines, line); ++told)
        EXPECT_EQ(line.rfind("kalvorin: ", 0), 0u) << line;
    EXPECT_GE(told, 6) << run.error;
    for (const char* part : {"progress store: cannot create", "no_such_setting", "score_server",
                             "line break", "cannot write", "sharing is off"})
        EXPECT_NE(run.error.find(part), std::string::npos) << part << " in " << run.error;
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

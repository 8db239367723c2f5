// The game's own executable, run headless as CI and bots run it: its exit code is the verdict,
// so it must be 0 after a clean run in every build, the sanitizer build included.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "runtime/scratch_dir.h"

extern char** environ;

namespace {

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

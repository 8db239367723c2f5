// The build as a packager and the scripts use it, checked without building: what a configure needs,
// what scripts/play would compile, and the line scripts/test ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/scratch_dir.h"
#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Make from inside a test run by make: the outer make's job server is not ours to use.
const std::string kMake = "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make";

CommandRun configure(const fs::path& build, const std::string& options) {
    return runCommand(std::string(KALVORIN_CMAKE) + " -S " + shellQuoted(KALVORIN_SOURCE_DIR) +
                      " -B " + shellQuoted(build) + " " + options);
}

// Without the tests (or the benchmarks) the build asks for none of their frameworks; with them, it
// cannot do without any (so the first case proves each one unneeded, not merely installed here).
TEST(Build, TheTestFrameworksAreAskedForOnlyByWhatUsesThem) {
    const std::string noGTest = " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON";
    const std::string noBenchmark = " -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON";
    const std::string noHttplib = " -DCMAKE_DISABLE_FIND_PACKAGE_httplib=ON";
    struct Case {
        const char* what;
        std::string options;
        bool configures, tests, benchmarks;
    };
    const Case cases[] = {
        {"tests off, no framework", "-DBUILD_TESTING=OFF" + noGTest + noBenchmark + noHttplib, true,
         false, false},
        {"benchmarks off, no benchmark library", "-DKALVORIN_BENCHMARKS=OFF" + noBenchmark, true,
         true, false},
        {"tests on, no GoogleTest", noGTest, false, false, false},
        {"tests on, no cpp-httplib", noHttplib, false, false, false},
        {"tests on, no benchmark library", noBenchmark, false, false, false},
    };
    ScratchDir dir;
    // Side by side: each configure is a few seconds of one core.
    std::vector<std::future<CommandRun>> configured;
    for (size_t i = 0; i < std::size(cases); ++i)
        configured.push_back(std::async(std::launch::async, configure,
                                        dir / ("build" + std::to_string(i)), cases[i].options));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const CommandRun run = configured[i].get();
        EXPECT_EQ(run.status == 0, c.configures) << run.output;
        if (!c.configures) continue;
        const std::string targets =
            runCommand(std::string(KALVORIN_CMAKE) + " --build " +
                       shellQuoted(dir / ("build" + std::to_string(i))) + " --target help")
                .output;
        EXPECT_TRUE(has(targets, "... kalvorin\n")) << targets;
        EXPECT_TRUE(has(targets, "... kalvorin-score-server\n")) << targets;
        EXPECT_EQ(has(targets, "... kalvorin_tests\n"), c.tests) << targets;
        EXPECT_EQ(has(targets, "... bench_"), c.benchmarks) << targets;
    }
}

// What `make game` (scripts/play, make run) compiles, in a build tree that also has the tests and
// benchmarks: the game's own sources and nothing of tests/ or bench/. Read from make's dry run.
TEST(Build, PlayCompilesTheGameAlone) {
    ScratchDir dir;
    const fs::path build = dir / "build";
    const CommandRun configured = configure(build, "");
    ASSERT_EQ(configured.status, 0) << configured.output;

    const CommandRun planned = runCommand(kMake + " -s -n -C " + shellQuoted(KALVORIN_SOURCE_DIR) +
                                          " game BUILD=" + shellQuoted(build));
    ASSERT_EQ(planned.status, 0) << planned.output;
    std::vector<std::string> compiled;
    int builds = 0;
    std::istringstream lines(planned.output);
    for (std::string line; std::getline(lines, line);) {
        if (!has(line, "cmake --build")) continue;
        ++builds;
        // Dry, and past the link steps that fail for want of the libraries a dry run never makes.
        const CommandRun dry =
            runCommand("cd " + shellQuoted(KALVORIN_SOURCE_DIR) + " && " + line + " -- -n -k");
        std::istringstream commands(dry.output);
        for (std::string command; std::getline(commands, command);)
            if (const auto at = command.find(" -c /"); at != std::string::npos)
                compiled.push_back(command.substr(at + 4));
    }
    EXPECT_GE(builds, 1) << planned.output;
    bool main = false;
    for (const std::string& source : compiled) {
        EXPECT_FALSE(has(source, "/tests/") || has(source, "/bench/")) << source;
        main = main || has(source, "/src/app/main.cpp");
    }
    EXPECT_TRUE(main) << compiled.size() << " compiled:\n" << planned.output;
}

// scripts/test's last line, from the report ctest writes: the PostgreSQL tests as one group with
// what runs them, any other skipped test by name (several of one suite by their count) with where
// to see why, or that nothing was.
TEST(Build, TheTestScriptsLastLineTellsWhatWasSkipped) {
    ScratchDir dir;
    // Tests that skip as GoogleTest's do, in the words of the PostgreSQL tests' skip and another's.
    std::ofstream(dir / "CMakeLists.txt")
        << "cmake_minimum_required(VERSION 3.25)\nproject(probe NONE)\nenable_testing()\n"
        << "if(SKIPS)\n"
        << "  foreach(n Pg.One Pg.Two)\n"
        << "    add_test(NAME ${n} COMMAND sh -c \"echo 'no PostgreSQL for this run: set it'; "
           "echo '[  SKIPPED ] ${n}'\")\n"
        << "  endforeach()\n"
        << "  foreach(n Sound.Plays Mixer.Plays Mixer.Stops)\n"
        << "    add_test(NAME ${n} COMMAND sh -c \"echo 'no audio driver'; "
           "echo '[  SKIPPED ] ${n}'\")\n"
        << "  endforeach()\n"
        << "  set_tests_properties(Pg.One Pg.Two Sound.Plays Mixer.Plays Mixer.Stops PROPERTIES "
           "SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n"
        << "endif()\n"
        << "add_test(NAME Runs COMMAND true)\n";
    const fs::path skipping = dir / "skipping", clean = dir / "clean";
    for (const auto& [tree, skips] : {std::pair{skipping, "ON"}, std::pair{clean, "OFF"}}) {
        const CommandRun ran =
            runCommand(std::string(KALVORIN_CMAKE) + " -S " + shellQuoted(dir.path()) + " -B " +
                       shellQuoted(tree) + " -DSKIPS=" + skips + " >/dev/null && cd " +
                       shellQuoted(tree) + " && ctest --output-junit Testing/results.xml");
        ASSERT_EQ(ran.status, 0) << ran.output;
    }
    const std::string script = fs::path(KALVORIN_SOURCE_DIR) / "scripts/skipped-tests";

    const CommandRun both =
        runCommand(script + " " + shellQuoted(skipping) + " " + shellQuoted(clean));
    EXPECT_EQ(both.status, 0) << both.output;
    EXPECT_EQ(std::count(both.output.begin(), both.output.end(), '\n'), 1) << both.output;
    for (const std::string& part :
         std::vector<std::string>{"skipped: the PostgreSQL tests (2 in " + skipping.string() + ")",
                                  "to run them: ", "scripts/test (on a throwaway cluster)",
                                  "KALVORIN_TEST_POSTGRES_URL=postgresql://... scripts/test",
                                  "Sound.Plays in " + skipping.string() + " (ctest --test-dir " +
                                      skipping.string() + " -R '^Sound.Plays( |$)' -V tells why)",
                                  "2 Mixer tests in " + skipping.string() + " (ctest --test-dir " +
                                      skipping.string() + " -R '^Mixer\\.' -V tells why)"})
        EXPECT_TRUE(has(both.output, part)) << part << "\n" << both.output;
    EXPECT_FALSE(has(both.output, "Pg.One")) << both.output;
    EXPECT_FALSE(has(both.output, clean.string() + " ")) << both.output;

    const CommandRun none = runCommand(script + " " + shellQuoted(clean));
    EXPECT_EQ(none.output, "skipped: nothing; every test ran in " + clean.string() + "\n");

    const CommandRun untested = runCommand(script + " " + shellQuoted(dir / "never-tested"));
    EXPECT_NE(untested.status, 0);
    EXPECT_TRUE(has(untested.output, "no test report")) << untested.output;
}

}  // namespace

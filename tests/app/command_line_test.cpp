/*
 * Checks parseCommandLine() through the result it returns, which comes in three kinds. An accepted
 * line fills run; --help and --version leave run empty, with exit code 0 and their text in output;
 * a mistake leaves run empty, with exit code 2 and its message in error. Scripts that must exist,
 * be unreadable or be a FIFO are made in a scratch directory of the test's own.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "runtime/scratch_dir.h"

namespace {

// Puts the program's name in front, as a real argv has it. The pointers are taken only when words
// is complete, because a growing vector moves its strings and would leave earlier pointers
// dangling. The tests read the result after words is gone, so the parser has to copy the texts it
// keeps. No null pointer ends the array; the count alone gives its length.
CommandLineResult parse(std::initializer_list<std::string> args) {
    std::vector<std::string> words{"kalvorin"};
    words.insert(words.end(), args);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return parseCommandLine(int(argv.size()), argv.data());
}

TEST(CommandLine, TakesBothSpellingsOfAValue) {
    ScratchDir dir;
    const std::string script = (dir / "s.txt").string();
    // The script has to exist, as a missing one is a mistake. The temporary stream closes at the
    // end of this statement, so the file is complete before the parser looks at it.
    std::ofstream(script) << "quit\n";
    for (const auto& r : {parse({"--headless", "--window", "720x1280", "--dpi", "240", "--seed",
                                 "7", "--script", script}),
                          parse({"--headless", "--window=720x1280", "--dpi=240", "--seed=7",
                                 "--script=" + script})}) {
        ASSERT_TRUE(r.run) << r.error;
        EXPECT_TRUE(r.run->platform.headless);
        EXPECT_EQ(r.run->platform.width, 720);
        EXPECT_EQ(r.run->platform.height, 1280);
        EXPECT_EQ(r.run->platform.dpi, 240);
        EXPECT_EQ(r.run->platform.seed, 7u);
        EXPECT_EQ(r.run->script, script);
    }
    // No options at all is a valid line: the window gets the smallest accepted size, the script is
    // "-" and no store path is set.
    const auto defaults = parse({});
    ASSERT_TRUE(defaults.run);
    EXPECT_EQ(defaults.run->platform.width, 480);
    EXPECT_EQ(defaults.run->platform.height, 800);
    EXPECT_EQ(defaults.run->script, "-");
    EXPECT_FALSE(defaults.run->store);
}

TEST(CommandLine, HelpExplainsEveryOptionAndVersionNamesTheGame) {
    const auto help = parse({"--help"});
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--headless", "--window", "--dpi", "--screen-dpi", "--seed",
                               "--store", "--config", "--script", "--fullscreen", "--version"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    const auto version = parse({"--version"});
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the output begins with the name.
    EXPECT_EQ(version.output.rfind("kalvorin ", 0), 0u) << version.output;
}

TEST(CommandLine, MistakesAreToldInOnePlainLineAndExitTwo) {
    ScratchDir dir;
    const std::string unreadable = (dir / "locked.txt").string();
    std::ofstream(unreadable) << "quit\n";
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    // Removing the permissions does not stop root from reading the file. Trying to open it shows
    // whether they hold for this user; if they do not, the last check of this test is left out.
    const bool rootReadsAnyway = bool(std::ifstream(unreadable));
    struct Case {
        std::vector<std::string> args;
        const char* told;  // a part of the message
    };
    // Many rows lie just past a limit: 480x799 is one short of the least height, 2000.5 half above
    // the highest screen density, and 18446744073709551616 is 2^64, one more than a 64-bit seed
    // can hold. A repeated option is refused whichever spelling is used, and even when both values
    // agree. The rows with --help or --version before --bogus show that an unknown option later in
    // the line wins over them.
    const std::vector<Case> cases = {
        {{"--script", "x.txt"}, "--script needs --headless"},
        {{"--fullscreen", "--headless"}, "--fullscreen needs a window"},
        {{"--headless", "--script", dir.path().string()}, "is a directory"},
        {{"--headless", "--script", (dir / "none.txt").string()}, "no script file"},
        {{"--window", "320x480"}, "at least 480x800"},
        {{"--window", "800x480"}, "portrait"},
        {{"--window", "480x799"}, "at least 480x800"},
        {{"--window", "big"}, "--window takes WxH"},
        {{"--window"}, "--window needs a value (WxH)"},
        {{"--store"}, "--store needs a value (PATH)"},
        // An empty path would run the game without the store or the settings it was given.
        {{"--store", ""}, "--store takes a path, not \"\""},
        {{"--config", ""}, "--config takes a path, not \"\""},
        {{"--headless", "--script", ""}, "--script takes a path (or \"-\"), not \"\""},
        {{"--window", "480x800", "--window", "720x1280"}, "--window is given more than once"},
        {{"--seed=1", "--seed", "1"}, "--seed is given more than once"},
        {{"--headless", "--headless"}, "--headless is given more than once"},
        {{"--dpi", "5"}, "--dpi takes a whole number from 60 to 1000, not \"5\""},
        {{"--dpi", "0x100"}, "--dpi takes a whole number"},
        {{"--dpi="}, "--dpi needs a value (N)"},
        {{"--screen-dpi", "nan"}, "--screen-dpi takes a number from 30 to 2000, not \"nan\""},
        {{"--screen-dpi", "inf"}, "--screen-dpi takes a number"},
        {{"--screen-dpi", "2000.5"}, "--screen-dpi takes a number"},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 to 18446744073709551615, not"},
        {{"--seed", "18446744073709551616"}, "--seed takes a whole number"},
        {{"--seed", "1e3"}, "--seed takes a whole number"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--help", "--bogus"}, "unknown option --bogus"},
        {{"--version", "--bogus"}, "unknown option --bogus"},
        {{"stray"}, "unexpected argument \"stray\""},
    };
    // What every mistake has in common, whatever its message says. The first newline has to be the
    // last character, which shows both that the message is a single line and that the line is
    // ended.
    auto check = [](const CommandLineResult& r, const std::string& told) {
        EXPECT_FALSE(r.run);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.output.empty()) << r.output;
        EXPECT_NE(r.error.find(told), std::string::npos) << r.error;
        EXPECT_EQ(r.error.rfind("kalvorin: ", 0), 0u) << r.error;
        // One line, and no range of three hundred digits.
        EXPECT_EQ(r.error.find('\n'), r.error.size() - 1) << r.error;
        EXPECT_LT(r.error.size(), 400u) << r.error;
    };
    for (const Case& c : cases) {
        // These pointers lead into the case's own strings, which live as long as the table, so
        // nothing is copied here.
        std::vector<const char*> argv{"kalvorin"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        check(parseCommandLine(int(argv.size()), argv.data()), c.told);
    }
    // Kept out of the table because it holds only where the permissions are enforced.
    if (!rootReadsAnyway) check(parse({"--headless", "--script", unreadable}), "cannot read");
}

// The counterpart of the refused values: both ends of a range belong to it. The largest seed is
// 2^64 - 1, which a detour through a double would round up to 2^64.
TEST(CommandLine, ValuesAtTheEdgesOfTheirRangesAreTaken) {
    const auto r = parse({"--dpi", "1000", "--screen-dpi", "30", "--seed", "18446744073709551615"});
    ASSERT_TRUE(r.run) << r.error;
    EXPECT_EQ(r.run->platform.dpi, 1000);
    EXPECT_EQ(r.run->platform.screenDpi, 30.0);
    EXPECT_EQ(r.run->platform.seed, 18446744073709551615u);
    const auto fraction = parse({"--screen-dpi", "279.5", "--seed", "0"});
    ASSERT_TRUE(fraction.run) << fraction.error;
    // An exact comparison is right here, since 279.5, like 30, has an exact binary form.
    EXPECT_EQ(fraction.run->platform.screenDpi, 279.5);
}

// Whatever the game can read commands from is a script: a FIFO, a character device. Checking
// one must not open it: a FIFO's writer would lose what it sent to that first opening.
TEST(CommandLine, EveryReadableScriptIsTaken) {
    ScratchDir dir;
    const std::string fifo = (dir / "commands").string();
    // Without the FIFO the loop would only test a missing file, so the test stops here if it
    // cannot be made.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Nothing ever writes to the FIFO, so a parser that opened it for reading in the ordinary
    // blocking way would hang here and not merely fail.
    for (const std::string& script : {std::string("/dev/null"), fifo, std::string("-")}) {
        const auto r = parse({"--headless", "--script", script});
        ASSERT_TRUE(r.run) << script << ": " << r.error;
        EXPECT_EQ(r.run->script, script);
    }
}

TEST(CommandLine, EveryAcceptedScreenSizeIsTaken) {
    // 480x800 is the lower limit itself. The sizes differ in shape as well, from 1.6 times as high
    // as wide (800x1280) to about 1.78 (480x854), so no single ratio is demanded.
    for (const char* size : {"480x800", "480x854", "720x1280", "1080x1920", "800x1280"}) {
        const auto r = parse({"--window", size});
        EXPECT_TRUE(r.run) << size << ": " << r.error;
    }
}

}  // namespace

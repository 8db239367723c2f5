#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "runtime/scratch_dir.h"

namespace {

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
    EXPECT_EQ(version.output.rfind("kalvorin ", 0), 0u) << version.output;
}

TEST(CommandLine, MistakesAreToldAndExitTwo) {
    ScratchDir dir;
    const std::string unreadable = (dir / "locked.txt").string();
    std::ofstream(unreadable) << "quit\n";
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    const bool rootReadsAnyway = bool(std::ifstream(unreadable));
    struct Case {
        std::vector<std::string> args;
        const char* told;  // a part of the message
    };
    const std::vector<Case> cases = {
        {{"--script", "x.txt"}, "--script needs --headless"},
        {{"--fullscreen", "--headless"}, "--fullscreen needs a window"},
        {{"--headless", "--script", dir.path().string()}, "is not a file"},
        {{"--headless", "--script", (dir / "none.txt").string()}, "no script file"},
        {{"--window", "320x480"}, "at least 480x800"},
        {{"--window", "800x480"}, "portrait"},
        {{"--window", "480x799"}, "at least 480x800"},
        {{"--window", "big"}, "WxH"},
        {{"--dpi", "5"}, "--dpi"},
        {{"--seed", "-1"}, "--seed"},
        {{"--bogus"}, "--bogus"},
        {{"--store"}, "--store"},
    };
    auto check = [](const CommandLineResult& r, const std::string& told) {
        EXPECT_FALSE(r.run);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.error.find(told), std::string::npos) << r.error;
        EXPECT_EQ(r.error.rfind("kalvorin: ", 0), 0u) << r.error;
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"kalvorin"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        check(parseCommandLine(int(argv.size()), argv.data()), c.told);
    }
    if (!rootReadsAnyway) check(parse({"--headless", "--script", unreadable}), "cannot read");
}

TEST(CommandLine, EveryAcceptedScreenSizeIsTaken) {
    for (const char* size : {"480x800", "480x854", "720x1280", "1080x1920", "800x1280"}) {
        const auto r = parse({"--window", size});
        EXPECT_TRUE(r.run) << size << ": " << r.error;
    }
}

}  // namespace

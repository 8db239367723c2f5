// The headless runner's answers to lines a bot or a fuzzer may send: every answer is one valid
// UTF-8 JSON object, and counts, times and points outside their limits are refused, not wrapped.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/game_fixture.h"

namespace {

// The answer as JSON; fails the test when it is not valid UTF-8 JSON on one line.
nlohmann::json answerOf(Game& game, const std::string& line) {
    const std::string answer = game.cmd(line);
    EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
    try {
        return nlohmann::json::parse(answer);
    } catch (const nlohmann::json::exception& e) {
        ADD_FAILURE() << "not valid JSON: " << e.what() << " in " << answer;
        return {};
    }
}

}  // namespace

TEST(RunnerLines, OutOfRangeCountsTimesAndPointsAreRefusedNamingTheLimit) {
    struct Case {
        const char* line;
        const char* limit;  // in the error
    };
    const Case cases[] = {
        {"frames 9999999999", "from 0 to 1000000"},
        {"frames 4294967296", "from 0 to 1000000"},
        {"frames 1000001", "from 0 to 1000000"},
        {"frames -1", "from 0 to 1000000"},
        {"wait 1e300", "from 0 to 3600000"},
        {"wait 3600000.5", "from 0 to 3600000"},
        {"wait -0.5", "from 0 to 3600000"},
        {"wait nan", "from 0 to 3600000"},
        {"tap 1e300 10", "from -100000 to 100000"},
        {"pointer 10 -1e20", "from -100000 to 100000"},
        {"level 4294967297", "no level 4294967297"},
        {"level 0", "no level 0"},
        {"level 41", "no level 41"},
    };
    Game game;
    const std::string viewsBefore = game.topView();
    for (const Case& c : cases) {
        const double before = game.state()["time_ms"].num();
        const nlohmann::json answer = answerOf(game, c.line);
        ASSERT_TRUE(answer.contains("error")) << c.line << " -> " << answer.dump();
        EXPECT_NE(answer["error"].get<std::string>().find(c.limit), std::string::npos)
            << c.line << " -> " << answer.dump();
        EXPECT_EQ(game.state()["time_ms"].num(), before) << c.line << " moved the clock";
        EXPECT_EQ(game.topView(), viewsBefore) << c.line;
    }
    EXPECT_TRUE(answerOf(game, "frames 0").contains("ok"));
}

TEST(RunnerLines, EveryAnswerIsValidUtf8JsonWhateverBytesTheLineHolds) {
    const std::string lines[] = {
        "tap \xff\xfe",                      // no UTF-8 at all
        "bogus \xc3(",                       // a sequence cut short
        "tap \xed\xa0\x80",                  // an encoded surrogate
        "tap \xe2\x82",                      // cut at the end
        std::string("tap a\0b", 7),          // a NUL byte
        "tap \"quoted\\\"",                  // JSON's own specials
        "snapshot /nonexistent/\x80/x.png",  // in a path
        "tap Grüße",                         // valid UTF-8 stays as it is
    };
    Game game;
    for (const std::string& line : lines) {
        const nlohmann::json answer = answerOf(game, line);
        EXPECT_TRUE(answer.contains("error")) << answer.dump();
    }
    EXPECT_NE(answerOf(game, "tap Grüße")["error"].get<std::string>().find("Grüße"),
              std::string::npos);
}

TEST(RunnerLines, AByteOrderMarkBlankLinesAndCommentsGetNoAnswer) {
    Game game;
    std::istringstream script(
        "\xEF\xBB\xBF# a comment first\n\n   \nframes 1 # and after a command\n");
    std::ostringstream answers;
    EXPECT_EQ(game.runner->run(script, answers), 0);
    EXPECT_EQ(answers.str(), "{\"ok\":true}\n");

    // Only before the first command: anywhere else it is no command.
    std::istringstream later(
        "frames 1\n\xEF\xBB\xBF"
        "frames 1\n");
    std::ostringstream laterAnswers;
    EXPECT_EQ(game.runner->run(later, laterAnswers), 2);
}

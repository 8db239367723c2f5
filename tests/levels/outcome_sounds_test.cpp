// The win and loss sounds play to their end, even when the player leaves the level at once.
#include <gtest/gtest.h>

#include "runtime/stage.h"
#include "support/game_fixture.h"

namespace {

struct Case {
    const char* name;
    std::vector<std::string> toTheOutcome;  // runner commands up to the result panel
    const char* sound;
    const char* button;  // the panel button tapped as soon as it shows
};

TEST(OutcomeSounds, LeavingAtOnceDoesNotCutTheWinOrTheLossSound) {
    const Case cases[] = {
        {"win",
         {"level 1", "frames 20", "tap img22", "tap img22", "frames 81", "tap drop", "frames 90"},
         "soundWin",
         "buttonforward"},
        {"loss", {"level 2", "frames 20", "tap drop", "frames 60"}, "soundLose", "tryagain"},
        {"loss, to the grid",
         {"level 2", "frames 20", "tap drop", "frames 60"},
         "soundLose",
         "backwards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.store->set("sound", "an");
        g.frames(40);
        for (const std::string& line : c.toTheOutcome) g.ok(line);
        int frames = 0;
        while (!g.platform->stage.findControl(c.button) && frames++ < 300) g.frames(1);
        const std::string before = g.ok("sounds");
        ASSERT_NE(before.find(std::string(R"({"started":")") + c.sound), std::string::npos);
        g.ok(std::string("tap ") + c.button);
        g.waitMs(3000);
        const std::string after = g.ok("sounds");
        EXPECT_EQ(after.find(std::string(R"({"stopped":")") + c.sound), std::string::npos) << after;
        EXPECT_NE(g.topView(), "");
    }
}

// Sent to the background, the application still silences every sound, these included.
TEST(OutcomeSounds, TheBackgroundStillSilencesThem) {
    Game g;
    g.store->set("sound", "an");
    g.frames(40);
    for (const char* line : {"level 2", "frames 20", "tap drop", "frames 60"}) g.ok(line);
    ASSERT_NE(g.ok("sounds").find(R"({"started":"soundLose"})"), std::string::npos);
    g.ok("background");
    g.frames(1);
    EXPECT_NE(g.ok("sounds").find(R"({"stopped":"soundLose"})"), std::string::npos);
}

}  // namespace

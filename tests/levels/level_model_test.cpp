// The level model on its own, without a screen: the drop count and the pieces it asks for, and
// the outcome it reports after the tower watch, on a bare clock.

#include "levels/level_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "levels/defs/level_table.h"
#include "levels/level_rules.h"

using kalvorin::LevelModel;
using kalvorin::TowerState;

namespace {

constexpr int kLevel = 2;
constexpr int kHalfWidth = 240;
constexpr double kBaseY = 635;  // px

b2Body* bodyAt(LevelModel& model, b2BodyType type, double x, double y) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(float(x / 30), float(y / 30));
    b2Body* body = model.world()->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1);
    return body;
}

// A model of level 2 with its base block and every drop made.
struct AllDropped {
    rt::Clock clock;
    LevelModel model{clock};
    const kalvorin::LevelDefinition& def = kalvorin::LevelTable::instance().row(kLevel);
    rt::Scope scope;
    std::vector<progress::Win> wins;
    int losses = 0;

    AllDropped() {
        model.setLevel(def, kHalfWidth);
        model.box10 = bodyAt(model, b2_staticBody, kHalfWidth, kBaseY);
        model.dropClickCounter = def.dropsRequired;
        model.won.add(scope, rt::HandlerKey::token(this),
                      [this](const progress::Win& w) { wins.push_back(w); });
        model.lost.add(scope, rt::HandlerKey::token(this, 1), [this] { ++losses; });
        model.startStopwatch();
    }
};

}  // namespace

TEST(LevelModel, EachDropAsksForTheRowsNextPieceUntilTheLastIsDropped) {
    rt::Clock clock;
    LevelModel model(clock);
    const kalvorin::LevelDefinition& def = kalvorin::LevelTable::instance().row(kLevel);
    model.setLevel(def, kHalfWidth);
    for (int k = 1; k < def.dropsRequired; ++k) {
        const std::optional<kalvorin::PieceKind> next = model.removeJoint();
        ASSERT_TRUE(next.has_value()) << "drop " << k;
        EXPECT_EQ(*next, def.pieceSequence[k - 1]);
    }
    EXPECT_EQ(model.removeJoint(), std::nullopt);
    EXPECT_EQ(model.drops(), def.dropsRequired);
}

TEST(LevelModel, ACompleteTowerIsWonAfterTheCountdownWithTheStopwatchsTimeAndTheWorldGone) {
    AllDropped run;
    run.clock.advanceMs(3500);  // three stopwatch ticks, then two inside the countdown
    ASSERT_EQ(run.model.checkCleanFloor(), TowerState::Complete);
    run.clock.advanceMs(1999);
    EXPECT_TRUE(run.wins.empty());
    run.clock.advanceMs(1);
    ASSERT_EQ(run.wins.size(), 1u);
    const progress::Win& win = run.wins.front();
    EXPECT_EQ(win.level, kLevel);
    EXPECT_EQ(win.seconds, 5);
    EXPECT_GT(win.points, 0);
    EXPECT_EQ(win.stars, kalvorin::starsFor(run.def, win.points));
    EXPECT_EQ(run.model.world(), nullptr);
    EXPECT_EQ(run.model.box10, nullptr);
    EXPECT_FALSE(run.model.stoppuhr.running());
    // A level whose world has gone is not won twice.
    run.model.geschafft_clickHandler();
    EXPECT_EQ(run.wins.size(), 1u);
    EXPECT_EQ(run.losses, 0);
}

TEST(LevelModel, AFallCancelsTheCountdownAndIsReportedLostAfterTheLossDelay) {
    AllDropped run;
    ASSERT_EQ(run.model.checkCleanFloor(), TowerState::Complete);
    bodyAt(run.model, b2_dynamicBody, kHalfWidth, kBaseY + 100);
    ASSERT_EQ(run.model.checkCleanFloor(), TowerState::Fallen);
    EXPECT_FALSE(run.model.successTimer.running());
    run.clock.advanceMs(1999);
    EXPECT_EQ(run.losses, 0);
    EXPECT_NE(run.model.world(), nullptr);
    run.clock.advanceMs(1);
    EXPECT_EQ(run.losses, 1);
    EXPECT_TRUE(run.wins.empty());
    EXPECT_EQ(run.model.world(), nullptr);
    EXPECT_FALSE(run.model.stoppuhr.running());
    EXPECT_FALSE(run.model.lostTimer.running());
}

// The tower watch on a world of its own, without a level screen: what it answers and which
// bodies it freezes.

#include <gtest/gtest.h>

#include "levels/tower_watch.h"

namespace {

using kalvorin::TowerState;
using kalvorin::watchTower;

constexpr double kBaseY = 20;  // metres; the loss line lies 50 px above the base's centre

struct Tower {
    b2World world{b2Vec2(0, 10)};
    b2Body* base = add(b2_staticBody, kBaseY);
    kalvorin::LevelDefinition def;

    Tower() {
        def.dropsRequired = 3;
        def.freezeIndex = 0;
    }
    // Bodies come first in the world's list the later they are added.
    b2Body* add(b2BodyType type, double y, bool awake = true) {
        b2BodyDef d;
        d.type = type;
        d.position.Set(5, static_cast<float>(y));
        d.awake = awake;
        b2Body* body = world.CreateBody(&d);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1);
        body->SetAwake(awake);
        return body;
    }
    TowerState watch(int drops, const b2Body* rotor = nullptr) {
        return watchTower(world, *base, rotor, def, drops);
    }
};

TEST(TowerState, StandingUntilTheLastDropThenCompleteUnlessABodyThatCanFallIsBelowTheLine) {
    Tower t;
    t.add(b2_dynamicBody, kBaseY - 3);  // well above the line
    EXPECT_EQ(t.watch(2), TowerState::Standing);
    EXPECT_EQ(t.watch(3), TowerState::Complete);

    b2Body* rotor = t.add(b2_dynamicBody, kBaseY);  // held by its joint: never counts
    t.add(b2_staticBody, kBaseY + 2);               // static: cannot fall
    EXPECT_EQ(t.watch(3, rotor), TowerState::Complete);
    EXPECT_EQ(t.watch(3), TowerState::Fallen);

    Tower low;
    low.add(b2_dynamicBody, kBaseY - 1);  // floor(19) + 50 px lies below the base's centre
    EXPECT_EQ(low.watch(1), TowerState::Fallen);
}

TEST(TowerState, TheBodyAtTheFreezePlaceTurnsStaticOnceAsleepExceptAfterTheFirstDrop) {
    struct Case {
        int drops;
        bool awake;
        bool frozen;
    };
    for (const Case c : {Case{2, false, true}, Case{1, false, false}, Case{2, true, false}}) {
        Tower t;
        b2Body* piece = t.add(b2_dynamicBody, kBaseY - 3, c.awake);
        t.def.freezeIndex = 1;  // newest first: the piece
        t.watch(c.drops);
        EXPECT_EQ(piece->GetType() == b2_staticBody, c.frozen) << c.drops << " drops";
    }
}

TEST(TowerState, AFallenBodyEndsTheLookBeforeTheFreezePlaceIsReached) {
    Tower t;
    b2Body* resting = t.add(b2_dynamicBody, kBaseY - 3, false);
    t.add(b2_dynamicBody, kBaseY + 1);  // newer, so looked at first, and fallen
    t.def.freezeIndex = 2;
    EXPECT_EQ(t.watch(2), TowerState::Fallen);
    EXPECT_EQ(resting->GetType(), b2_dynamicBody);
}

}  // namespace

// The two-part L pieces and level 10's rotor.

#include <gtest/gtest.h>

#include <cmath>

#include "levels/level_fixture.h"
#include "levels/physics_container.h"

using kalvorin::LevelView;

namespace {
int jointCount(const b2Body* body) {
    int n = 0;
    for (const b2JointEdge* e = const_cast<b2Body*>(body)->GetJointList(); e; e = e->next) ++n;
    return n;
}
}  // namespace

TEST(LPieces, SquareOnTheSliderBarWeldedBesideItAndTwoPlacesInTheBodyList) {
    LevelFixture f(38);  // starts with a HufRechts
    LevelView& v = f.view();
    const double bx = v._smallbox10->x, by = v._smallbox10->y;
    b2Body* square = v.box12;
    b2Body* bar = v.box13;
    ASSERT_TRUE(square && bar);
    EXPECT_FLOAT_EQ(square->GetPosition().x * 30, float(bx - 430));
    EXPECT_FLOAT_EQ(square->GetPosition().y * 30, float(by - 480));
    EXPECT_FLOAT_EQ(bar->GetPosition().x * 30, float(bx - 330));
    EXPECT_FLOAT_EQ(bar->GetPosition().y * 30, float(by - 460));
    EXPECT_EQ(v._world->GetBodyList(), bar);
    EXPECT_EQ(v._world->GetBodyList()->GetNext(), square);
    EXPECT_EQ(v.prismaticJoint->GetBodyB(), square);
    EXPECT_EQ(v.numEnterPoints, 2);
    EXPECT_EQ(v.container->numChildren(), 2u);

    f.tapDrop();
    // Only the weld is left, and the two parts fall as one.
    EXPECT_EQ(jointCount(square), 1);
    EXPECT_EQ(jointCount(bar), 1);
    f.frames(10);
    const b2Vec2 offset = square->GetLocalPoint(bar->GetPosition());
    EXPECT_NEAR(offset.x * 30, 100, 1);
    EXPECT_NEAR(offset.y * 30, 20, 1);
}

TEST(LPieces, HufLinksSwapsTheTwoOffsets) {
    LevelFixture f(2);
    LevelView& v = f.view();
    f.tapDrop();
    f.tapDrop();
    v.addNewHufLinks();
    EXPECT_FLOAT_EQ(v.box12->GetPosition().x * 30, float(v._smallbox10->x - 330));
    EXPECT_FLOAT_EQ(v.box13->GetPosition().x * 30, float(v._smallbox10->x - 430));
}

TEST(Rotor, BuiltBeforeTheBaseBlockAndTurnedCounterClockwiseByItsMotor) {
    LevelFixture f(10);
    LevelView& v = f.view();
    ASSERT_NE(v.drehCircle, nullptr);
    EXPECT_FLOAT_EQ(v.drehCircle->GetPosition().x * 30, 240 + 180);
    EXPECT_FLOAT_EQ(v.drehCircle->GetPosition().y * 30, 400);
    // Newest first: piece, base block, rotor, ground strip, world ground body.
    EXPECT_EQ(v.box10->GetNext(), v.drehCircle);
    EXPECT_EQ(v.drehCircle->GetNext(), v._groundBody);
    // Its picture sits below every piece picture and shows the rotor as it was before the steps.
    EXPECT_EQ(v.container->children().front(), v.drehCircleBox);
    f.frames(30);
    const double angleBefore = v.drehCircle->GetAngle();
    f.frames(1);
    EXPECT_NEAR(v.drehCircleBox->rotation, angleBefore * 180 / M_PI, 1e-6);
    EXPECT_LT(v.drehCircle->GetAngle(), angleBefore);
    EXPECT_NEAR(v.drehCircle->GetAngularVelocity(), -1.5, 0.01);
    EXPECT_NEAR(v.drehCircle->GetPosition().x * 30, 420, 0.01);
}

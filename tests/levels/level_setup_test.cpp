// The level as set-up leaves it, and its frame loop. On the level model: world, base block,
// first piece, slider and its sweep, body factories. On the level screen: its layout from the
// screen's density, drawing order, lamp, pinned buttons and the pictures that follow the bodies.

#include <gtest/gtest.h>

#include "levels/body_pictures.h"
#include "levels/defs/level_table.h"
#include "levels/level_fixture.h"
#include "levels/model_fixture.h"
#include "levels/physics_container.h"
#include "runtime/clock.h"

using kalvorin::LevelModel;
using kalvorin::LevelView;

namespace {
// Half width and half height in px of a body's polygon (the vertices, without the engine's skin).
b2Vec2 halfExtentsPx(const b2Body* body) {
    const auto* poly = static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape());
    b2Vec2 lo = poly->m_vertices[0], hi = poly->m_vertices[0];
    for (int i = 1; i < poly->m_count; ++i) {
        lo = b2Min(lo, poly->m_vertices[i]);
        hi = b2Max(hi, poly->m_vertices[i]);
    }
    return 15.0f * (hi - lo);
}

// Puts the hanging piece at x px, at its own height.
void moveHangingTo(LevelModel& m, double x) {
    placeAtRest(latestPieceOf(m), x, latestPieceOf(m)->GetPosition().y * 30);
}
}  // namespace

TEST(LevelSetUp, BuildsGroundBaseBlockAndFirstPieceInWorldOrder) {
    ModelFixture run(2);
    const LevelModel& m = run.model;
    // The base block's centre is at 635.5 px; its body at the truncated 635 px, half-height 49.
    EXPECT_DOUBLE_EQ(m.baseBlockCentre().y, 635.5);
    EXPECT_FLOAT_EQ(baseBlockOf(m)->GetPosition().y * 30, 635);
    EXPECT_NEAR(halfExtentsPx(baseBlockOf(m)).y, 49, 1e-3);
    EXPECT_EQ(baseBlockOf(m)->GetType(), b2_staticBody);

    // Newest first: the hanging piece, the base block, the ground strip, the world's ground body.
    std::vector<b2Body*> bodies;
    for (b2Body* b = m.world()->GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies[0], latestPieceOf(m));
    EXPECT_EQ(bodies[1], baseBlockOf(m));
    EXPECT_EQ(bodies[2], groundStripOf(m));
    EXPECT_EQ(bodies[3], m.groundBody());
    EXPECT_FLOAT_EQ(groundStripOf(m)->GetPosition().x * 30, 30);
    EXPECT_FLOAT_EQ(groundStripOf(m)->GetPosition().y * 30, 800);

    // The first piece hangs 330 px left of and 480 px above the base block's centre.
    EXPECT_FLOAT_EQ(latestPieceOf(m)->GetPosition().x * 30, 240 - 330);
    EXPECT_FLOAT_EQ(latestPieceOf(m)->GetPosition().y * 30, 635.5 - 480);
}

TEST(LevelSetUp, TheScreenLaysOutBaseBlockAndLampInDrawingOrderAndStartsTheLevel) {
    LevelFixture f(2);
    LevelView& v = f.view();
    EXPECT_EQ(v.SCREEN_HALF_WIDTH, 240);
    EXPECT_EQ(v.SCREEN_HEIGHT, 800);
    EXPECT_DOUBLE_EQ(v.curScaleFactor, 1.0);
    // The base picture's centre is the base block's, at 635.5 px.
    EXPECT_DOUBLE_EQ(v.baseBlockPicture->y, 635.5);

    // Drawing order: backdrop, base block, pieces, lamp.
    const auto& layers = v.worldUIContainer->children();
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0], v.containerbg);
    EXPECT_EQ(layers[1], v.baseBlockLayer);
    EXPECT_EQ(layers[2], v.container);
    EXPECT_EQ(layers[3], v.lamp);
    EXPECT_EQ(v.lamp->picture(), "levelFail");
    EXPECT_DOUBLE_EQ(v.lamp->x, 240 - 25);
    EXPECT_DOUBLE_EQ(v.lamp->y, 635.5 - 6);
    EXPECT_TRUE(v.model().reading().stopwatchRunning);
    EXPECT_EQ(f.soundsStarted(), std::vector<std::string>{"musicLevel"});
}

TEST(LevelSetUp, SliderJointHoldsThePieceAndTheFirstFrameSweepsRight) {
    ModelFixture run(2);
    LevelModel& m = run.model;
    b2PrismaticJoint* joint = sliderOf(m);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetBodyA(), m.groundBody());
    EXPECT_EQ(joint->GetBodyB(), latestPieceOf(m));
    EXPECT_TRUE(joint->IsLimitEnabled());
    EXPECT_FLOAT_EQ(joint->GetLowerLimit(), -56);
    EXPECT_FLOAT_EQ(joint->GetUpperLimit(), 56);
    EXPECT_TRUE(joint->IsMotorEnabled());
    EXPECT_FLOAT_EQ(joint->GetMaxMotorForce(), 100);
    EXPECT_NEAR(joint->GetJointTranslation(), 0, 1e-5);
    run.frames(1);
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), 6);
    EXPECT_GT(latestPieceOf(m)->GetLinearVelocity().x, 0);
    // The piece stays at its spawn height and level.
    run.frames(30);
    EXPECT_NEAR(latestPieceOf(m)->GetPosition().y * 30, 155.5, 0.05);
    EXPECT_NEAR(latestPieceOf(m)->GetAngle(), 0, 1e-4);
}

TEST(LevelSetUp, AtFourThirdsPiecesAreScaledAndHangOnTheLayoutsMotorForce) {
    ModelFixture run(2, {ModelFixture::kHalfWidth, ModelFixture::kHeight, 320.0 / 240, 200});
    EXPECT_FLOAT_EQ(sliderOf(run.model)->GetMaxMotorForce(), 200);
    // The box body spans +-66.67 px.
    EXPECT_NEAR(halfExtentsPx(latestPieceOf(run.model)).x, 66.667, 1e-3);
}

TEST(LevelSetUp, HighDensityScreensScaleByFourThirdsWithTheStrongerMotor) {
    LevelFixture f(2, {.width = 480, .height = 800, .dpi = 320, .screenDpi = 280});
    LevelView& v = f.view();
    EXPECT_DOUBLE_EQ(v.curScaleFactor, 320.0 / 240);
    EXPECT_DOUBLE_EQ(v.model().layout().scale, 320.0 / 240);
    EXPECT_DOUBLE_EQ(v.model().layout().sliderMotorForce, 200);
    // The box's picture's texture is 177 x 176.
    auto* picture = dynamic_cast<kalvorin::userData*>(v.container->children().back().get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->texture()->width(), 177);
    EXPECT_EQ(picture->texture()->height(), 176);
}

TEST(LevelSetUp, SweepTurnsAtTheBandEdgesWithTheTierSpeedsOfEachDirection) {
    // 500 px wide: the band's right edge is 300 px, exactly 10 m.
    ModelFixture run(2, {250, ModelFixture::kHeight, 1, 100});
    LevelModel& m = run.model;
    b2PrismaticJoint* joint = sliderOf(m);
    run.frames(1);
    joint->SetMotorSpeed(1.25f);
    moveHangingTo(m, 300);
    run.frames(1);
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), 1.25f);  // on the edge: unchanged
    moveHangingTo(m, 301);
    run.frames(1);
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), -6);
}

TEST(LevelSetUp, LeftwardAndRightwardSpeedsComeFromTheTierOfTheDropCount) {
    // A row whose first tier has different speeds for the two directions.
    const kalvorin::LevelDefinition* row = nullptr;
    for (const auto& r : kalvorin::LevelTable::instance().rows())
        if (r.sweepSpeeds.size() > 1 && r.sweepSpeeds[1].leftward != r.sweepSpeeds[1].rightward)
            row = &r;
    ASSERT_NE(row, nullptr);
    const kalvorin::SweepTier tier = row->sweepSpeeds[1];
    ModelFixture run(row->levelNumber);
    LevelModel& m = run.model;
    m.countDropsMade(tier.firstCount);  // as if that many drops had been made
    run.frames(1);
    EXPECT_FLOAT_EQ(sliderOf(m)->GetMotorSpeed(), float(tier.rightward));
    moveHangingTo(m, m.layout().screenHalfWidth + 60);
    run.frames(1);
    EXPECT_FLOAT_EQ(sliderOf(m)->GetMotorSpeed(), float(-tier.leftward));
}

TEST(LevelSetUp, ButtonsStayPinnedToTheTopOfTheScreenWhileTheViewDrifts) {
    LevelFixture f(2);
    LevelView& v = f.view();
    f.driftTo(37.5);
    f.frames(1);
    EXPECT_DOUBLE_EQ(v.calloutB->localToGlobal({0, 0}).y, 15);
    EXPECT_DOUBLE_EQ(v.calloutB->x, 30);
    EXPECT_DOUBLE_EQ(v.drop->localToGlobal({0, 0}).y, 15);
    EXPECT_DOUBLE_EQ(v.drop->x + v.drop->width(), 480 - 30);
}

TEST(LevelSetUp, NewPiecesShowAtTheSamePlaceOnScreenHoweverFarTheCameraDrifted) {
    ModelFixture run(3);
    LevelModel& m = run.model;
    const double firstY = latestPieceOf(m)->GetPosition().y * 30;
    m.scrollTo(37.5);
    run.dropOntoBase(50);
    EXPECT_NEAR(latestPieceOf(m)->GetPosition().y * 30, firstY - 37.5, 1e-3);
}

TEST(BodyFactories, StaticBoxTakesWholePixelsAndPiecesTheirMaterial) {
    ModelFixture run(2);
    LevelModel& m = run.model;
    const double x = 400.9, y = 834.5, hw = 60.7, hh = 59.5;
    b2Body* box = m.createStaticBox(int(x), int(y), int(hw), int(hh));
    EXPECT_FLOAT_EQ(box->GetPosition().x * 30, 400);
    EXPECT_FLOAT_EQ(box->GetPosition().y * 30, 834);
    EXPECT_NEAR(halfExtentsPx(box).x, 60, 1e-3);
    EXPECT_NEAR(halfExtentsPx(box).y, 59, 1e-3);
    EXPECT_FLOAT_EQ(box->GetFixtureList()->GetDensity(), 11);
    EXPECT_FLOAT_EQ(box->GetFixtureList()->GetFriction(), 0.3f);

    const b2Fixture* piece = latestPieceOf(m)->GetFixtureList();
    EXPECT_FLOAT_EQ(piece->GetDensity(), 20);
    EXPECT_FLOAT_EQ(piece->GetFriction(), 1);
    EXPECT_FLOAT_EQ(piece->GetRestitution(), 0);
    EXPECT_EQ(latestPieceOf(m)->GetType(), b2_dynamicBody);
}

TEST(BodyFactories, PicturesFollowTheirBodiesAfterBothSteps) {
    LevelFixture f(2);
    LevelView& v = f.view();
    f.frames(3);
    const rt::DisplayObject& picture = *v.container->children().front();
    EXPECT_NEAR(picture.x, latestPieceOf(v.model())->GetPosition().x * 30, 1e-4);
    EXPECT_NEAR(picture.y, latestPieceOf(v.model())->GetPosition().y * 30, 1e-4);
    EXPECT_NEAR(picture.rotation, latestPieceOf(v.model())->GetAngle() * 180 / M_PI, 1e-4);
}

TEST(BodyFactories, ADropBoundByTenPiecesStillDropsOnce) {
    LevelFixture f(5);  // four pieces, each binding the drop
    LevelView& v = f.view();
    f.tapDrop();
    f.tapDrop();
    f.tapDrop();
    EXPECT_EQ(v.model().drops(), 3);
    EXPECT_EQ(v.drop->click.size(), 1u);
    EXPECT_EQ(v.container->numChildren(), 4u);
}

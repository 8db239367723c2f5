// The two-part L pieces and level 10's rotor: where they are built, hung, welded, turned and
// frozen on the level model, and their pictures on the level screen.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "levels/body_pictures.h"
#include "levels/body_tag.h"
#include "levels/level_fixture.h"
#include "levels/model_fixture.h"
#include "levels/physics_container.h"

using kalvorin::LevelDefinition;
using kalvorin::LevelModel;
using kalvorin::LevelView;
using kalvorin::PieceKind;

namespace {
int jointCount(const b2Body* body) {
    int n = 0;
    for (const b2JointEdge* e = const_cast<b2Body*>(body)->GetJointList(); e; e = e->next) ++n;
    return n;
}

PieceKind hangingKind(const LevelDefinition& def, int dropCount) {
    return dropCount == 0 ? def.firstPiece : def.pieceSequence[dropCount - 1];
}

// Every body of the level by piece number ("7"; an L piece's parts "7.square" and "7.bar"), as
// the level's drops hang them: the drop count is k while piece k + 1 hangs. Drops every piece
// without a frame in between, so nothing falls and nothing is frozen; `atCount` sees the level
// after each drop (and before the first).
template <class AtCount>
std::map<const b2Body*, std::string> hangEveryPiece(ModelFixture& run, AtCount atCount) {
    LevelModel& m = run.model;
    std::map<const b2Body*, std::string> names;
    const int drops = run.def.dropsRequired;
    for (int k = 0; k <= drops; ++k) {
        if (k > 0) m.removeJoint();
        if (k < drops) {
            const std::string piece = std::to_string(k + 1);
            if (isLPiece(hangingKind(run.def, k))) {
                names[latestPieceOf(m)] = piece + ".square";
                names[latestBarOf(m)] = piece + ".bar";
            } else {
                names[latestPieceOf(m)] = piece;
            }
        }
        atCount(k, names);
    }
    return names;
}

float xPx(const b2Body* body) {
    return body->GetPosition().x * 30;
}
float yPx(const b2Body* body) {
    return body->GetPosition().y * 30;
}
}  // namespace

TEST(LPieces, SquareOnTheSliderBarWeldedBesideItAndTwoPlacesInTheBodyList) {
    ModelFixture run(38);  // starts with a HufRechts
    LevelModel& m = run.model;
    const double bx = m.baseBlockCentre().x, by = m.baseBlockCentre().y;
    b2Body* square = latestPieceOf(m);
    b2Body* bar = latestBarOf(m);
    ASSERT_TRUE(square && bar);
    EXPECT_FLOAT_EQ(xPx(square), float(bx - 430));
    EXPECT_FLOAT_EQ(yPx(square), float(by - 480));
    EXPECT_FLOAT_EQ(xPx(bar), float(bx - 330));
    EXPECT_FLOAT_EQ(yPx(bar), float(by - 460));
    EXPECT_EQ(m.world()->GetBodyList(), bar);
    EXPECT_EQ(m.world()->GetBodyList()->GetNext(), square);
    EXPECT_EQ(sliderOf(m)->GetBodyB(), square);
    EXPECT_EQ(m.reading().piecesMade, 2);

    m.removeJoint();
    // Only the weld is left, and the two parts fall as one.
    EXPECT_EQ(jointCount(square), 1);
    EXPECT_EQ(jointCount(bar), 1);
    run.frames(10);
    const b2Vec2 offset = square->GetLocalPoint(bar->GetPosition());
    EXPECT_NEAR(offset.x * 30, 100, 1);
    EXPECT_NEAR(offset.y * 30, 20, 1);
}

// Each part of an L piece gets a picture of its own, in the order of their bodies: the bar's
// lies above the square's. Over a whole level there is one picture for every body hung.
TEST(LPieces, EachPartGetsItsOwnPictureInTheOrderOfItsBodies) {
    {
        LevelFixture f(38);  // starts with a HufRechts
        LevelView& v = f.view();
        ASSERT_EQ(v.container->numChildren(), 2u);
        EXPECT_EQ(v.container->children()[0].get(), v.pictureOf(latestPieceOf(v.model())).get());
        EXPECT_EQ(v.container->children()[1].get(), v.pictureOf(latestBarOf(v.model())).get());
    }
    struct Case {
        int level;
        int pictures;  // the bodies of every piece the level hangs
    };
    for (const Case c : {Case{38, 23}, Case{39, 26}, Case{40, 46}}) {
        LevelFixture f(c.level);
        LevelView& v = f.view();
        while (sliderOf(v.model())) f.tapDrop();
        EXPECT_EQ(int(v.container->numChildren()), c.pictures) << "level " << c.level;
    }
}

TEST(LPieces, HufLinksSwapsTheTwoOffsetsAndShowsWhereTheFirstPieceDidAfterADrift) {
    ModelFixture run(2);
    LevelModel& m = run.model;
    m.removeJoint();
    m.removeJoint();
    m.scrollTo(120);  // the camera has drifted
    m.addNewHufLinks();
    const double bx = m.baseBlockCentre().x, by = m.baseBlockCentre().y;
    EXPECT_FLOAT_EQ(xPx(latestPieceOf(m)), float(bx - 330));
    EXPECT_FLOAT_EQ(xPx(latestBarOf(m)), float(bx - 430));
    EXPECT_FLOAT_EQ(yPx(latestPieceOf(m)), float(by - 480 - 120));
    EXPECT_FLOAT_EQ(yPx(latestBarOf(m)), float(by - 460 - 120));
}

TEST(LPieces, AtOneAndAHalfBothPartsHangAtTheirScaledOffsets) {
    ModelFixture run(38, {ModelFixture::kHalfWidth, ModelFixture::kHeight, 1.5, 100});
    LevelModel& m = run.model;
    const double bx = m.baseBlockCentre().x, by = m.baseBlockCentre().y;
    EXPECT_FLOAT_EQ(xPx(latestPieceOf(m)), float(bx - 430 * 1.5));
    EXPECT_FLOAT_EQ(xPx(latestBarOf(m)), float(bx - 330 * 1.5));
    EXPECT_FLOAT_EQ(yPx(latestBarOf(m)), float(by - 460 * 1.5));
}

TEST(LPieces, AtOneAndAHalfTheSquareIsCutLikeABoxAndTheBarFrom150x90) {
    LevelFixture f(38, {.dpi = 240});
    LevelView& v = f.view();
    ASSERT_DOUBLE_EQ(v.curScaleFactor, 1.5);
    // 150 x 148 (99 x 1.5 truncated) and 150 x 90, each then scaled by 1.5 again.
    const auto* square =
        dynamic_cast<const kalvorin::userData*>(v.pictureOf(latestPieceOf(v.model())).get());
    const auto* bar =
        dynamic_cast<const kalvorin::userData*>(v.pictureOf(latestBarOf(v.model())).get());
    ASSERT_TRUE(square && bar);
    EXPECT_EQ(square->texture()->width(), 225);
    EXPECT_EQ(square->texture()->height(), 222);
    EXPECT_EQ(bar->texture()->width(), 225);
    EXPECT_EQ(bar->texture()->height(), 135);
}

TEST(LPieces, TheSquaresCentreDecidesTheTurnNotTheMiddleOfTheL) {
    ModelFixture run(38);  // tier 1: leftward 1, rightward 12
    LevelModel& m = run.model;
    run.frames(1);
    ASSERT_FLOAT_EQ(sliderOf(m)->GetMotorSpeed(), 12);
    for (const auto& [squareX, speed] :
         {std::pair{240.0 + 40, 12.0f}, std::pair{240.0 + 51, -1.0f}}) {
        // The L's middle lies 50 px right of its square: past the band already in the first case.
        placeAtRest(latestPieceOf(m), squareX, yPx(latestPieceOf(m)));
        placeAtRest(latestBarOf(m), squareX + 100, yPx(latestBarOf(m)));
        run.frames(1);
        EXPECT_FLOAT_EQ(sliderOf(m)->GetMotorSpeed(), speed) << "square at " << squareX;
    }
}

// Which bodies ever stand at the freeze place 3 from drop count 2 on. An L piece pushes every
// older body down two places, so the body at place 2 then skips place 3 for good.
TEST(LPieces, TakeTwoPlacesSoSomeBodiesNeverReachTheFreezePlace) {
    struct Case {
        int level;
        int bodies;  // pieces made once every piece hangs or is down
        std::set<std::string> neverAtPlace3;
    };
    const Case cases[] = {
        {38, 23, {"1.square", "21", "22"}},
        {39, 26, {"1.square", "2", "5", "8", "21", "22"}},
        {40, 46, {"1", "2.bar", "4.bar", "6.square", "7.square", "40", "41"}},
    };
    for (const Case& c : cases) {
        ModelFixture run(c.level);
        LevelModel& m = run.model;
        std::set<const b2Body*> atPlace3;
        const auto names = hangEveryPiece(run, [&](int k, const auto&) {
            if (k < 2) return;
            const b2Body* b = m.world()->GetBodyList();
            for (int place = 1; place < 3; ++place) b = b->GetNext();
            atPlace3.insert(b);
        });
        std::set<std::string> never;
        for (const auto& [body, name] : names)
            if (!atPlace3.count(body)) never.insert(name);
        EXPECT_EQ(never, c.neverAtPlace3) << "level " << c.level;
        EXPECT_EQ(m.reading().piecesMade, c.bodies) << "level " << c.level;
        EXPECT_EQ(int(names.size()), c.bodies) << "level " << c.level;
    }
}

TEST(LPieces, Level39HangsOnlyItsSmallBoxesOnSlidersOf96Metres) {
    for (int level = 35; level <= 40; ++level) {
        ModelFixture run(level);
        LevelModel& m = run.model;
        const int drops = run.def.dropsRequired;
        hangEveryPiece(run, [&](int k, const auto&) {
            if (k >= drops) return;
            const PieceKind kind = hangingKind(run.def, k);
            const float limit = level == 39 && kind == PieceKind::BoxSmall ? 96 : 56;
            ASSERT_NE(sliderOf(m), nullptr);
            EXPECT_EQ(sliderOf(m)->GetBodyB(), latestPieceOf(m));
            EXPECT_FLOAT_EQ(sliderOf(m)->GetLowerLimit(), -limit) << level << ", count " << k;
            EXPECT_FLOAT_EQ(sliderOf(m)->GetUpperLimit(), limit) << level << ", count " << k;
            // Level 40 puts its planks on 410 px left of the base block, 80 px further out.
            const double left = kind == PieceKind::BoxLongBreit ? (level == 40 ? 410 : 330)
                                : kind == PieceKind::HufRechts  ? 430
                                                                : 330;
            EXPECT_FLOAT_EQ(xPx(latestPieceOf(m)), float(m.baseBlockCentre().x - left))
                << level << ", count " << k;
        });
    }
}

// Level 39: piece 1 HufRechts, 2 BoxSmall, 3 SmallCircle, 4 HufLinks, 5 BoxSmall ...
TEST(LPieces, TheFreezeRuleTakesEachPartAloneAndAFrozenSquaresBarCanStillLoseTheLevel) {
    ModelFixture run(39);
    LevelModel& m = run.model;
    run.dropAndPark();  // the first L piece, out of the way
    b2Body* smallBox = latestPieceOf(m);
    m.removeJoint();
    b2Body* circle = latestPieceOf(m);
    placeAtRest(smallBox, 100, 450);
    smallBox->SetAwake(false);
    run.frames(1);

    // Count 3: a HufLinks hangs at places 1 and 2; the circle just dropped is place 3 and freezes
    // as soon as it sleeps. The small box went from place 2 straight to place 4.
    m.removeJoint();
    b2Body* square = latestPieceOf(m);
    b2Body* bar = latestBarOf(m);
    placeAtRest(circle, 380, 450);
    circle->SetAwake(false);
    smallBox->SetAwake(false);
    run.frames(1);
    EXPECT_EQ(circle->GetType(), b2_staticBody);
    EXPECT_EQ(smallBox->GetType(), b2_dynamicBody);

    // Count 4: a one-body piece hangs; the L's bar is place 2 and its square place 3.
    m.removeJoint();
    placeAtRest(square, 240, 450);
    placeAtRest(bar, 140, 470);
    square->SetAwake(false);
    smallBox->SetAwake(false);
    run.frames(1);
    EXPECT_EQ(square->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(square->GetMass(), 0);
    EXPECT_EQ(bar->GetType(), b2_dynamicBody);
    EXPECT_EQ(smallBox->GetType(), b2_dynamicBody);

    // The weld holds the dynamic bar to the frozen square.
    bar->SetAwake(true);
    run.frames(30);
    EXPECT_NEAR(xPx(bar), 140, 0.5);
    EXPECT_NEAR(yPx(bar), 470, 0.5);
    ASSERT_FALSE(m.reading().lossDelayRunning);

    // Only the bar can still set off the loss.
    placeAtRest(bar, 140, 720);
    run.frames(1);
    EXPECT_TRUE(m.reading().lossDelayRunning);
}

TEST(Rotor, BuiltBeforeTheBaseBlockAndTurnedCounterClockwiseByItsMotor) {
    ModelFixture run(10);
    LevelModel& m = run.model;
    ASSERT_NE(rotorOf(m), nullptr);
    EXPECT_FLOAT_EQ(xPx(rotorOf(m)), 240 + 180);
    EXPECT_FLOAT_EQ(yPx(rotorOf(m)), 400);
    // Newest first: piece, base block, rotor, ground strip, world ground body.
    EXPECT_EQ(baseBlockOf(m)->GetNext(), rotorOf(m));
    EXPECT_EQ(rotorOf(m)->GetNext(), groundStripOf(m));
    run.frames(30);
    const double angleBefore = rotorOf(m)->GetAngle();
    run.frames(1);
    EXPECT_LT(rotorOf(m)->GetAngle(), angleBefore);
    EXPECT_NEAR(rotorOf(m)->GetAngularVelocity(), -1.5, 0.01);
    EXPECT_NEAR(xPx(rotorOf(m)), 420, 0.01);
}

// The rotor's picture sits below every piece picture and shows the rotor as it was before the
// frame's steps: one frame behind its body, which turns a tenth of a radian a frame.
TEST(Rotor, ItsPictureLiesBelowThePiecesAndShowsTheFrameBefore) {
    struct Case {
        int frames;
        double pictureRadians;
    };
    const Case cases[] = {{1, 0}, {10, -0.9}, {16, -1.5}};
    for (const Case& c : cases) {
        LevelFixture f(10);
        LevelView& v = f.view();
        EXPECT_EQ(v.container->children().front(), v.rotorPicture);
        f.frames(c.frames);
        EXPECT_NEAR(v.rotorPicture->rotation, c.pictureRadians * 180 / M_PI, 0.05)
            << c.frames << " frames";
    }
    LevelFixture f(10);
    LevelView& v = f.view();
    f.frames(30);
    const double angleBefore = rotorOf(v.model())->GetAngle();
    f.frames(1);
    EXPECT_NEAR(v.rotorPicture->rotation, angleBefore * 180 / M_PI, 1e-6);
}

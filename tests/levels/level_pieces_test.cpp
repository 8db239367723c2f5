// The two-part L pieces and level 10's rotor.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "levels/body_pictures.h"
#include "levels/body_tag.h"
#include "levels/level_fixture.h"
#include "levels/physics_container.h"

using kalvorin::LevelView;
using kalvorin::PieceKind;

namespace {
int jointCount(const b2Body* body) {
    int n = 0;
    for (const b2JointEdge* e = const_cast<b2Body*>(body)->GetJointList(); e; e = e->next) ++n;
    return n;
}

PieceKind hangingKind(const LevelView& v, int dropCount) {
    const auto& def = v.definition();
    return dropCount == 0 ? def.firstPiece : def.pieceSequence[dropCount - 1];
}

// Every body of the level by piece number ("7"; an L piece's parts "7.square" and "7.bar"), as
// the level's drops hang them: the drop count is k while piece k + 1 hangs. Taps through every
// drop without a frame in between, so nothing falls and nothing is frozen; `atCount` sees the
// level after each tap (and before the first).
template <class AtCount>
std::map<const b2Body*, std::string> hangEveryPiece(LevelFixture& f, AtCount atCount) {
    LevelView& v = f.view();
    std::map<const b2Body*, std::string> names;
    const int drops = v.definition().dropsRequired;
    for (int k = 0; k <= drops; ++k) {
        if (k > 0) f.tapDrop();
        if (k < drops) {
            const std::string piece = std::to_string(k + 1);
            if (isLPiece(hangingKind(v, k))) {
                names[v.model().box12] = piece + ".square";
                names[v.model().box13] = piece + ".bar";
            } else {
                names[v.model().box12] = piece;
            }
        }
        atCount(k, names);
    }
    return names;
}
}  // namespace

TEST(LPieces, SquareOnTheSliderBarWeldedBesideItAndTwoPlacesInTheBodyList) {
    LevelFixture f(38);  // starts with a HufRechts
    LevelView& v = f.view();
    const double bx = v._smallbox10->x, by = v._smallbox10->y;
    b2Body* square = v.model().box12;
    b2Body* bar = v.model().box13;
    ASSERT_TRUE(square && bar);
    EXPECT_FLOAT_EQ(square->GetPosition().x * 30, float(bx - 430));
    EXPECT_FLOAT_EQ(square->GetPosition().y * 30, float(by - 480));
    EXPECT_FLOAT_EQ(bar->GetPosition().x * 30, float(bx - 330));
    EXPECT_FLOAT_EQ(bar->GetPosition().y * 30, float(by - 460));
    EXPECT_EQ(v.model().world()->GetBodyList(), bar);
    EXPECT_EQ(v.model().world()->GetBodyList()->GetNext(), square);
    EXPECT_EQ(v.model().prismaticJoint->GetBodyB(), square);
    EXPECT_EQ(v.model().numEnterPoints, 2);
    // Pictures in the order of their bodies: the bar's lies above the square's.
    ASSERT_EQ(v.container->numChildren(), 2u);
    EXPECT_EQ(v.container->children()[0].get(), v.pictureOf(square).get());
    EXPECT_EQ(v.container->children()[1].get(), v.pictureOf(bar).get());

    f.tapDrop();
    // Only the weld is left, and the two parts fall as one.
    EXPECT_EQ(jointCount(square), 1);
    EXPECT_EQ(jointCount(bar), 1);
    f.frames(10);
    const b2Vec2 offset = square->GetLocalPoint(bar->GetPosition());
    EXPECT_NEAR(offset.x * 30, 100, 1);
    EXPECT_NEAR(offset.y * 30, 20, 1);
}

TEST(LPieces, HufLinksSwapsTheTwoOffsetsAndShowsWhereTheFirstPieceDidAfterADrift) {
    LevelFixture f(2);
    LevelView& v = f.view();
    f.tapDrop();
    f.tapDrop();
    f.driftTo(120);  // the camera has drifted
    v.model().addNewHufLinks();
    const double bx = v._smallbox10->x, by = v._smallbox10->y;
    EXPECT_FLOAT_EQ(v.model().box12->GetPosition().x * 30, float(bx - 330));
    EXPECT_FLOAT_EQ(v.model().box13->GetPosition().x * 30, float(bx - 430));
    EXPECT_FLOAT_EQ(v.model().box12->GetPosition().y * 30, float(by - 480 - 120));
    EXPECT_FLOAT_EQ(v.model().box13->GetPosition().y * 30, float(by - 460 - 120));
}

TEST(LPieces, AtOneAndAHalfTheSquareIsCutLikeABoxAndTheBarFrom150x90) {
    LevelFixture f(38, {.dpi = 240});
    LevelView& v = f.view();
    ASSERT_DOUBLE_EQ(v.curScaleFactor, 1.5);
    const double bx = v._smallbox10->x, by = v._smallbox10->y;
    EXPECT_FLOAT_EQ(v.model().box12->GetPosition().x * 30, float(bx - 430 * 1.5));
    EXPECT_FLOAT_EQ(v.model().box13->GetPosition().x * 30, float(bx - 330 * 1.5));
    EXPECT_FLOAT_EQ(v.model().box13->GetPosition().y * 30, float(by - 460 * 1.5));
    // 150 x 148 (99 x 1.5 truncated) and 150 x 90, each then scaled by 1.5 again.
    const auto* square =
        dynamic_cast<const kalvorin::userData*>(v.pictureOf(v.model().box12).get());
    const auto* bar = dynamic_cast<const kalvorin::userData*>(v.pictureOf(v.model().box13).get());
    ASSERT_TRUE(square && bar);
    EXPECT_EQ(square->texture()->width(), 225);
    EXPECT_EQ(square->texture()->height(), 222);
    EXPECT_EQ(bar->texture()->width(), 225);
    EXPECT_EQ(bar->texture()->height(), 135);
}

TEST(LPieces, TheSquaresCentreDecidesTheTurnNotTheMiddleOfTheL) {
    LevelFixture f(38);  // tier 1: leftward 1, rightward 12
    LevelView& v = f.view();
    f.frames(1);
    ASSERT_FLOAT_EQ(v.model().prismaticJoint->GetMotorSpeed(), 12);
    for (const auto& [squareX, speed] :
         {std::pair{240.0 + 40, 12.0f}, std::pair{240.0 + 51, -1.0f}}) {
        // The L's middle lies 50 px right of its square: past the band already in the first case.
        LevelFixture::place(v.model().box12, squareX, v.model().box12->GetPosition().y * 30);
        LevelFixture::place(v.model().box13, squareX + 100, v.model().box13->GetPosition().y * 30);
        f.frames(1);
        EXPECT_FLOAT_EQ(v.model().prismaticJoint->GetMotorSpeed(), speed)
            << "square at " << squareX;
    }
}

// Which bodies ever stand at the freeze place 3 from drop count 2 on. An L piece pushes every
// older body down two places, so the body at place 2 then skips place 3 for good.
TEST(LPieces, TakeTwoPlacesSoSomeBodiesNeverReachTheFreezePlace) {
    struct Case {
        int level;
        int pictures;  // numEnterPoints once every piece hangs or is down
        std::set<std::string> neverAtPlace3;
    };
    const Case cases[] = {
        {38, 23, {"1.square", "21", "22"}},
        {39, 26, {"1.square", "2", "5", "8", "21", "22"}},
        {40, 46, {"1", "2.bar", "4.bar", "6.square", "7.square", "40", "41"}},
    };
    for (const Case& c : cases) {
        LevelFixture f(c.level);
        LevelView& v = f.view();
        std::set<const b2Body*> atPlace3;
        const auto names = hangEveryPiece(f, [&](int k, const auto&) {
            if (k < 2) return;
            const b2Body* b = v.model().world()->GetBodyList();
            for (int place = 1; place < 3; ++place) b = b->GetNext();
            atPlace3.insert(b);
        });
        std::set<std::string> never;
        for (const auto& [body, name] : names)
            if (!atPlace3.count(body)) never.insert(name);
        EXPECT_EQ(never, c.neverAtPlace3) << "level " << c.level;
        EXPECT_EQ(v.model().numEnterPoints, c.pictures) << "level " << c.level;
        EXPECT_EQ(int(v.container->numChildren()), c.pictures) << "level " << c.level;
        EXPECT_EQ(int(names.size()), c.pictures) << "level " << c.level;
    }
}

TEST(LPieces, Level39HangsOnlyItsSmallBoxesOnSlidersOf96Metres) {
    for (int level = 35; level <= 40; ++level) {
        LevelFixture f(level);
        LevelView& v = f.view();
        const int drops = v.definition().dropsRequired;
        hangEveryPiece(f, [&](int k, const auto&) {
            if (k >= drops) return;
            const PieceKind kind = hangingKind(v, k);
            const float limit = level == 39 && kind == PieceKind::BoxSmall ? 96 : 56;
            ASSERT_NE(v.model().prismaticJoint, nullptr);
            EXPECT_EQ(v.model().prismaticJoint->GetBodyB(), v.model().box12);
            EXPECT_FLOAT_EQ(v.model().prismaticJoint->GetLowerLimit(), -limit)
                << level << ", count " << k;
            EXPECT_FLOAT_EQ(v.model().prismaticJoint->GetUpperLimit(), limit)
                << level << ", count " << k;
            // Level 40 puts its planks on 410 px left of the base block, 80 px further out.
            const double left = kind == PieceKind::BoxLongBreit ? (level == 40 ? 410 : 330)
                                : kind == PieceKind::HufRechts  ? 430
                                                                : 330;
            EXPECT_FLOAT_EQ(v.model().box12->GetPosition().x * 30, float(v._smallbox10->x - left))
                << level << ", count " << k;
        });
    }
}

// Level 39: piece 1 HufRechts, 2 BoxSmall, 3 SmallCircle, 4 HufLinks, 5 BoxSmall ...
TEST(LPieces, TheFreezeRuleTakesEachPartAloneAndAFrozenSquaresBarCanStillLoseTheLevel) {
    LevelFixture f(39);
    LevelView& v = f.view();
    f.dropAndPark();  // the first L piece, out of the way
    b2Body* smallBox = v.model().box12;
    f.tapDrop();
    b2Body* circle = v.model().box12;
    LevelFixture::place(smallBox, 100, 450);
    smallBox->SetAwake(false);
    f.frames(1);

    // Count 3: a HufLinks hangs at places 1 and 2; the circle just dropped is place 3 and freezes
    // as soon as it sleeps. The small box went from place 2 straight to place 4.
    f.tapDrop();
    b2Body* square = v.model().box12;
    b2Body* bar = v.model().box13;
    LevelFixture::place(circle, 380, 450);
    circle->SetAwake(false);
    smallBox->SetAwake(false);
    f.frames(1);
    EXPECT_EQ(circle->GetType(), b2_staticBody);
    EXPECT_EQ(smallBox->GetType(), b2_dynamicBody);

    // Count 4: a one-body piece hangs; the L's bar is place 2 and its square place 3.
    f.tapDrop();
    LevelFixture::place(square, 240, 450);
    LevelFixture::place(bar, 140, 470);
    square->SetAwake(false);
    smallBox->SetAwake(false);
    f.frames(1);
    EXPECT_EQ(square->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(square->GetMass(), 0);
    EXPECT_EQ(bar->GetType(), b2_dynamicBody);
    EXPECT_EQ(smallBox->GetType(), b2_dynamicBody);

    // The weld holds the dynamic bar to the frozen square.
    bar->SetAwake(true);
    f.frames(30);
    EXPECT_NEAR(bar->GetPosition().x * 30, 140, 0.5);
    EXPECT_NEAR(bar->GetPosition().y * 30, 470, 0.5);
    ASSERT_FALSE(v.model().lostTimer.running());

    // Only the bar can still set off the loss.
    LevelFixture::place(bar, 140, 720);
    f.frames(1);
    EXPECT_TRUE(v.model().lostTimer.running());
}

TEST(Rotor, BuiltBeforeTheBaseBlockAndTurnedCounterClockwiseByItsMotor) {
    LevelFixture f(10);
    LevelView& v = f.view();
    ASSERT_NE(v.model().drehCircle, nullptr);
    EXPECT_FLOAT_EQ(v.model().drehCircle->GetPosition().x * 30, 240 + 180);
    EXPECT_FLOAT_EQ(v.model().drehCircle->GetPosition().y * 30, 400);
    // Newest first: piece, base block, rotor, ground strip, world ground body.
    EXPECT_EQ(v.model().box10->GetNext(), v.model().drehCircle);
    EXPECT_EQ(v.model().drehCircle->GetNext(), v.model()._groundBody);
    // Its picture sits below every piece picture and shows the rotor as it was before the steps.
    EXPECT_EQ(v.container->children().front(), v.drehCircleBox);
    f.frames(30);
    const double angleBefore = v.model().drehCircle->GetAngle();
    f.frames(1);
    EXPECT_NEAR(v.drehCircleBox->rotation, angleBefore * 180 / M_PI, 1e-6);
    EXPECT_LT(v.model().drehCircle->GetAngle(), angleBefore);
    EXPECT_NEAR(v.model().drehCircle->GetAngularVelocity(), -1.5, 0.01);
    EXPECT_NEAR(v.model().drehCircle->GetPosition().x * 30, 420, 0.01);
}

/*
 * Runs the animated clip against asset folders written for each test, covering frame timing,
 * drawing about the registration point, a part turning on its pivot, and damaged definitions. The
 * fixture writes the pictures and clip.ini before the test body builds a clip, because the
 * constructor already reads and reports on them. Time moves only when a test advances the clock,
 * so the expected frame numbers are exact. Placement is checked by drawing to a canvas and reading
 * pixels back.
 */
#include <gtest/gtest.h>

#include "pixels.h"
#include "runtime/clock.h"
#include "runtime/display.h"
#include "temp_assets.h"

namespace {

// A 20 x 10 clip with its registration point at (10, 5) in its frames, 10 fps, three frames of
// different colours and an arm (8 x 2) whose left middle is its pivot, placed at (10, 5).
class ClipTest : public testing::Test {
  protected:
    // Each frame has its own colour so that one pixel tells which frame was drawn; the black arm
    // stands out from all three and from the white canvas.
    void SetUp() override {
        assets.picture("clips/blink/f1.svg", 20, 10, "#ff0000");
        assets.picture("clips/blink/f2.svg", 20, 10, "#00ff00");
        assets.picture("clips/blink/f3.svg", 20, 10, "#0000ff");
        assets.picture("clips/blink/arm.svg", 8, 2, "#000000");
        assets.write("clips/blink/clip.ini", ini("yes"));
    }
    // Only the loop word varies. The part line gives the arm's place in the frame (10 5), then the
    // pivot inside its own picture (0 1), which is the left edge at half of its height of 2.
    static std::string ini(const std::string& loop) {
        return "# test clip\n"
               "origin 10 5\nfps 10\nloop " +
               loop +
               "\n"
               "frame f1.svg\nframe f2.svg\nframe f3.svg\n"
               "part arm arm.svg 10 5 0 1\n";
    }
    TempAssets assets;
    rt::Clock clock;
};

TEST_F(ClipTest, FramesAdvanceOnTheClockAndLoop) {
    rt::Clip clip("blink");
    EXPECT_EQ(clip.totalFrames(), 3);
    EXPECT_EQ(clip.currentFrame(), 1);
    clip.play(clock);
    struct Step {
        double ms;
        int frame;
    };
    // At 10 fps a frame lasts 100 ms. The steps add up to 99, 100, 200, 300 and 550 ms; at 550
    // five changes have passed, and 5 mod 3 = 2 steps on from frame 1 is frame 3.
    for (const Step& s : {Step{99, 1}, Step{1, 2}, Step{100, 3}, Step{100, 1}, Step{250, 3}}) {
        clock.advanceMs(s.ms);
        EXPECT_EQ(clip.currentFrame(), s.frame) << "at " << clock.nowMs() << " ms";
    }
    clip.stop();
    clock.advanceMs(500);
    EXPECT_EQ(clip.currentFrame(), 3);
    clip.play(clock);  // continues from where it stopped
    // The clip stopped 50 ms into frame 3. Whether or not that time counts, 100 ms more gives
    // exactly one change, which wraps to frame 1.
    clock.advanceMs(100);
    EXPECT_EQ(clip.currentFrame(), 1);
    clip.gotoAndStop(2);
    EXPECT_FALSE(clip.playing());
    EXPECT_EQ(clip.currentFrame(), 2);
    // A frame number past the end is held to the last frame.
    clip.gotoAndStop(9);
    EXPECT_EQ(clip.currentFrame(), 3);
}

TEST_F(ClipTest, AClipThatDoesNotLoopHoldsItsLastFrame) {
    assets.write("clips/once/clip.ini", ini("no"));
    for (auto f : {"f1.svg", "f2.svg", "f3.svg", "arm.svg"})
        assets.picture(std::string("clips/once/") + f, 20, 10, "#ffffff");
    rt::Clip clip("once");
    clip.play(clock);
    // Ten frame lengths pass. A looping clip would stand at frame 2 by then, so frame 3 shows that
    // it held.
    clock.advanceMs(1000);
    EXPECT_EQ(clip.currentFrame(), 3);
}

TEST_F(ClipTest, DrawsTheCurrentFrameAboutItsRegistrationPoint) {
    rt::Clip clip("blink");
    clip.x = 30;
    clip.y = 20;
    clip.part("arm")->visible = false;
    const rt::Rect b = clip.contentBounds();
    EXPECT_EQ(b.x, -10);
    EXPECT_EQ(b.w, 20);
    for (int frame : {1, 3}) {
        clip.gotoAndStop(frame);
        Canvas c(60, 40);
        c.fill(1, 1, 1);
        c.draw(clip);
        // The clip is at (30, 20) and its registration point at (10, 5), so frame pixel (0, 0)
        // lands on canvas pixel (20, 15).
        EXPECT_EQ(c.at(20, 15), frame == 1 ? 0xFFFF0000u : 0xFF0000FFu);  // frame pixel (0, 0)
        EXPECT_EQ(c.at(39, 24), frame == 1 ? 0xFFFF0000u : 0xFF0000FFu);  // frame pixel (19, 9)
        EXPECT_EQ(c.at(19, 15), 0xFFFFFFFFu);
    }
}

TEST_F(ClipTest, APartTurnsAboutItsPivot) {
    rt::Clip clip("blink");
    rt::DisplayObject* arm = clip.part("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(clip.part("leg"), nullptr);
    EXPECT_EQ(arm->x, 0);  // the pivot at (10, 5) in the frame is the clip's origin
    EXPECT_EQ(arm->y, 0);
    clip.x = 30;
    clip.y = 20;
    struct Case {
        double rotation;
        int farX, farY;  // a pixel near the arm's free end
    };
    // The arm reaches 8 px from its pivot at (30, 20): right to x 38, down to y 28, or left to x
    // 22. Positive angles turn clockwise because y grows downwards.
    for (const Case& k : {Case{0, 37, 20}, Case{90, 30, 27}, Case{180, 22, 20}}) {
        SCOPED_TRACE(k.rotation);
        arm->rotation = k.rotation;
        Canvas c(60, 40);
        c.fill(1, 1, 1);
        c.draw(clip);
        EXPECT_EQ(c.at(k.farX, k.farY), 0xFF000000u);
        // The arm's stage bounds still start at the pivot.
        const rt::Rect sb = arm->stageBounds();
        // The edge that holds the pivot changes with the turn: left at 0 degrees, top at 90, right
        // at 180.
        EXPECT_NEAR(k.rotation == 180  ? sb.right()
                    : k.rotation == 90 ? sb.y
                                       : sb.x,
                    k.rotation == 90 ? 20 : 30, 1e-9);
    }
}

TEST(Clip, AMissingOrDamagedClipIsReportedAndShowsNothing) {
    TempAssets assets;
    // Three separate faults: a negative rate, an unknown word and a part without its picture and
    // place. All three line numbers are expected, so reading must go on after a bad line.
    assets.write("clips/bad/clip.ini", "fps -3\nwobble 1\npart x\n");
    // Capturing has to start before the clips are built, since their constructors write the
    // messages.
    testing::internal::CaptureStderr();
    rt::Clip missing("absent"), bad("bad");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("absent"), std::string::npos);
    EXPECT_NE(err.find("line 1"), std::string::npos);
    EXPECT_NE(err.find("line 2"), std::string::npos);
    EXPECT_NE(err.find("line 3"), std::string::npos);
    for (rt::Clip* c : {&missing, &bad}) {
        EXPECT_EQ(c->totalFrames(), 1);
        EXPECT_TRUE(c->contentBounds().empty());
        Canvas canvas(4, 4);
        canvas.draw(*c);
    }
}

}  // namespace

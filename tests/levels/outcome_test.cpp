// The end of a level: the win with its writes, panel, label, stars and buttons; the loss.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "game/progress_keys.h"
#include "levels/defs/level_rules.h"
#include "levels/level_fixture.h"
#include "levels/physics_container.h"
#include "runtime/scratch_dir.h"
#include "runtime/store/readings.h"
#include "support/dying_disk.h"

using kalvorin::LevelView;

namespace {

// Level 1 with its pages closed and its only piece resting on the base block; the countdown runs
// from the first frame, and `secondsAtWin` is what the stopwatch shows when it ends.
struct WonLevel1 {
    // Built in stages the tests depend on: the piece is placed and the countdown already started
    // on return, but the win itself comes later, inside win(). A test can therefore still change
    // stored values or swap the store in between, and the win will see them.
    explicit WonLevel1(double secondsAtWin, LevelFixtureOptions options = {}) : f(1, options) {
        f.closeInstructionPages();
        f.dropOntoBase(50);
        f.frames(1);
        // Two stopwatch ticks fall inside the countdown.
        f.view().model().setStopwatch(secondsAtWin - 2);
    }
    // Waits out the countdown, so the stopwatch gains its two ticks here. With 5 asked for, it was
    // set to 3 and reads 5 when the win is worked out.
    LevelView& win() {
        f.waitMs(2000);
        return f.view();
    }
    LevelFixture f;
};

// The label must already hold a win text. "Points: " is 8 characters long, so in "Time: 5\nRecord:
// 5\nPoints: 503" the match is at 18 and the number is read from 26.
int pointsOnLabel(const LevelView& v) {
    const auto at = v.resultText->text.find("Points: ");
    return std::stoi(v.resultText->text.substr(at + 8));
}

// Counts the stars in the newest holder. -1 means that no holder was made, which keeps it apart
// from a win that shows a holder with 0 stars.
int starsShown(const LevelView& v) {
    return v.starHolders.empty() ? -1 : int(v.starHolders.back()->numChildren());
}

// A missing key reads as 0 here, so a test that must tell "not written" from "written as 0" asks
// the store for isNone() instead.
double stored(LevelFixture& f, std::string_view key) {
    return rt::asCounter(f.store.get(key));
}

}  // namespace

TEST(Win, FirstWinIsARecordWithItsWritesPanelLabelStarsAndButtons) {
    WonLevel1 run(5);
    LevelView& v = run.win();
    LevelFixture& f = run.f;
    const int points = pointsOnLabel(v);
    // 2500 points per second over 5 s gives 500, and the random part adds 0 to 10.
    EXPECT_GE(points, 500);
    EXPECT_LE(points, 510);

    EXPECT_EQ(stored(f, progress::lvl(1)), 1);
    EXPECT_EQ(stored(f, progress::kWinner), 1);
    EXPECT_EQ(stored(f, progress::kFastest), 1);
    EXPECT_TRUE(f.store.get(progress::kSlowest).isNone());
    EXPECT_EQ(stored(f, progress::bestTimeKey(1)), 5);
    EXPECT_EQ(stored(f, progress::punkteFuerLevel(1)), points);
    // The expected stars come from the points actually drawn, so the random part cannot upset the
    // comparison.
    const int stars = kalvorin::starsFor(v.definition(), points);
    EXPECT_EQ(starsShown(v), stars);
    EXPECT_EQ(stored(f, progress::starsKey(1)), stars);

    EXPECT_EQ(v.lamp->picture(), "levelSuccess");
    EXPECT_EQ(v.recordPanel->picture(), "recordwonbox1");
    // 240 and 400 are the middle of the 480 x 800 screen; the offsets are counted from there.
    EXPECT_DOUBLE_EQ(v.recordPanel->x, 240 - 150);
    EXPECT_DOUBLE_EQ(v.recordPanel->y, 400 - 100);
    EXPECT_EQ(v.resultText->id, "lbl1");
    EXPECT_DOUBLE_EQ(v.resultText->x, 240 - 90);
    EXPECT_DOUBLE_EQ(v.resultText->y, 400 - 5);
    EXPECT_EQ(v.resultText->text, "Time: 5\nRecord: 5\nPoints: " + std::to_string(points));
    EXPECT_EQ(v.worldUIContainer->children().back(), v.resultText);

    ASSERT_EQ(v.resultButtons.size(), 3u);
    // The list order is not the order on screen: forward comes first but stands rightmost, with
    // 140 px from one button to the next (25, 165, 305).
    const double xs[] = {305, 25, 165};
    const char* pictures[] = {"buttonforward", "backwards", "tryagain"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.resultButtons[i]->picture(), pictures[i]);
        EXPECT_DOUBLE_EQ(v.resultButtons[i]->x, xs[i]);
        EXPECT_DOUBLE_EQ(v.resultButtons[i]->y, 400 - 170);
        EXPECT_EQ(v.resultButtons[i]->parent(), &v);
    }
    // Both controls still exist after the win but are detached from the display, hence the check
    // of the parent and not of the pointer.
    EXPECT_EQ(v.calloutB->parent(), nullptr);
    EXPECT_EQ(v.drop->parent(), nullptr);
    EXPECT_FALSE(v.model().reading().stopwatchRunning);

    // The level is over: no world, no body or joint left to reach.
    EXPECT_EQ(v.model().world(), nullptr);
    // The finders return null without a world, so they may be called after the teardown.
    EXPECT_EQ(baseBlockOf(v.model()), nullptr);
    EXPECT_EQ(latestPieceOf(v.model()), nullptr);
    EXPECT_EQ(sliderOf(v.model()), nullptr);
    EXPECT_EQ(f.bodyCount(), 0);
    // The whole list is compared, so one extra or repeated sound fails the test too.
    EXPECT_EQ(f.soundsStarted(), (std::vector<std::string>{"musicLevel", "soundWin"}));
    const double secondsBefore = v.model().reading().seconds;
    f.frames(120);
    EXPECT_EQ(v.model().reading().seconds, secondsBefore);
}

// A record needs a strictly smaller time: 7 against 7 is none. The win is worth at least 357
// points (2500 / 7), yet the stored 5 stays, because the best points change only along with a
// record.
TEST(Win, AnEqualTimeIsAPlainWinThatKeepsRecordAndBestPoints) {
    WonLevel1 run(7);
    run.f.store.set(progress::bestTimeKey(1), 7);
    run.f.store.set(progress::punkteFuerLevel(1), 5);
    LevelView& v = run.win();
    EXPECT_EQ(v.outcomePanel->picture(), "wonbox1");
    EXPECT_EQ(v.outcomePanel->parent(), v.worldUIContainer.get());
    EXPECT_EQ(v.recordPanel->parent(), nullptr);
    EXPECT_DOUBLE_EQ(v.resultText->x, 240 - 100);
    // The first 19 characters end at the P of "Points", just before the part that varies with the
    // random draw.
    EXPECT_EQ(v.resultText->text.substr(0, 19), "Time: 7\nRecord: 7\nP");
    EXPECT_EQ(stored(run.f, progress::bestTimeKey(1)), 7);
    EXPECT_EQ(stored(run.f, progress::punkteFuerLevel(1)), 5);
    EXPECT_EQ(stored(run.f, progress::lvl(1)), 1);
}

TEST(Win, AStoredTimeThatIsNoNumberIsNeverBeatenAndShowsAsStored) {
    WonLevel1 run(3);
    run.f.store.set(progress::bestTimeKey(1), "abc");
    LevelView& v = run.win();
    EXPECT_EQ(v.outcomePanel->picture(), "wonbox1");
    EXPECT_NE(v.resultText->text.find("Record: abc\n"), std::string::npos);
    EXPECT_EQ(run.f.store.get(progress::bestTimeKey(1)).text(), "abc");
}

// In the first block 4 s beats 99 s, but some 625 points do not beat 99999, so time and points are
// decided separately. In the second no time is stored, so the win is a record and its points
// replace "junk".
TEST(Win, ARecordWithFewerPointsKeepsTheStoredBestAndABestThatIsNoNumberCountsAsZero) {
    {
        WonLevel1 run(4);
        run.f.store.set(progress::bestTimeKey(1), 99);
        run.f.store.set(progress::punkteFuerLevel(1), 99999);
        LevelView& v = run.win();
        EXPECT_EQ(v.recordPanel->picture(), "recordwonbox1");
        EXPECT_EQ(stored(run.f, progress::punkteFuerLevel(1)), 99999);
        EXPECT_EQ(stored(run.f, progress::bestTimeKey(1)), 4);
    }
    {
        WonLevel1 run(4);
        run.f.store.set(progress::punkteFuerLevel(1), "junk");
        LevelView& v = run.win();
        EXPECT_EQ(stored(run.f, progress::punkteFuerLevel(1)), pointsOnLabel(v));
    }
}

TEST(Win, StarsAreNeverLoweredAndAStarlessWinWritesNone) {
    struct Case {
        double seconds;
        std::optional<int> storedBefore;
        int shown;
        std::optional<int> storedAfter;
    };
    // Level 1: 2500 points per second, thresholds 200 / 400 / 500, random part 0 to 10.
    const Case cases[] = {
        {12, 3, 1, 3},                        // 208-218 points: one star shown, three kept
        {2, 1, 3, 3},                         // 1250-1260 points: raised to three
        {14, std::nullopt, 0, std::nullopt},  // 179-189 points: no star, nothing written
    };
    for (const Case& c : cases) {
        WonLevel1 run(c.seconds);
        if (c.storedBefore) run.f.store.set(progress::starsKey(1), *c.storedBefore);
        LevelView& v = run.win();
        EXPECT_EQ(starsShown(v), c.shown) << c.seconds << " s";
        // Read raw, since stored() would give 0 both for a missing key and for a written zero.
        const rt::StoredValue after = run.f.store.get(progress::starsKey(1));
        if (c.storedAfter)
            EXPECT_TRUE(rt::equalsNumber(after, *c.storedAfter)) << c.seconds << " s";
        else
            EXPECT_TRUE(after.isNone()) << c.seconds << " s";
    }
}

// Fast means under 15 s and slow means over 100 s; 15 and 100 themselves count as neither.
TEST(Win, SlowAndFastCountersAtTheirBounds) {
    struct Case {
        double seconds;
        bool slow, fast;
    };
    for (const Case c : {Case{14, false, true}, Case{15, false, false}, Case{100, false, false},
                         Case{101, true, false}}) {
        WonLevel1 run(c.seconds);
        run.win();
        EXPECT_EQ(stored(run.f, progress::kSlowest), c.slow ? 1 : 0) << c.seconds << " s";
        EXPECT_EQ(stored(run.f, progress::kFastest), c.fast ? 1 : 0) << c.seconds << " s";
    }
}

TEST(Win, AStopwatchAtZeroGivesFinitePointsInsteadOfADivisionByZero) {
    WonLevel1 run(2);
    LevelView& v = run.f.view();
    v.model().setStopwatch(0);
    // Ends the countdown directly, because waiting for it would add two ticks and the stopwatch
    // would no longer be at zero. The points come out as for one second: 2500 plus 0 to 10.
    v.model().winCountdownOver();
    const int points = pointsOnLabel(v);
    EXPECT_GE(points, 2500);
    EXPECT_LE(points, 2510);
    EXPECT_EQ(stored(run.f, progress::punkteFuerLevel(1)), points);
}

TEST(Win, AKillAtAnyOfItsWritesLeavesTheWinStoredWholeOrNotAtAll) {
    ScratchDir dir;
    const std::filesystem::path file = dir / "progress.db";
    const std::vector<std::string> winKeys = {
        progress::lvl(1),      progress::bestTimeKey(1),       progress::punkteFuerLevel(1),
        progress::starsKey(1), std::string(progress::kWinner), std::string(progress::kFastest)};
    DyingDisk disk;
    // The process dies after 0, 1, 2 ... transactions of the win, until the win is written before.
    for (int commits = 0;; ++commits) {
        // Each round starts without a file, so keys from an earlier round cannot be mistaken for
        // this one's.
        std::filesystem::remove(file);
        bool killed = false;
        {
            // The store is declared before the run that points to it, so it is destroyed after it,
            // and both are gone before the file is opened again.
            std::ostringstream messages;
            rt::Store store(file, messages);
            WonLevel1 run(5);
            run.f.platform.ctx.store = &store;
            // Armed only once the store is open and the level is built, so that the count applies
            // to the win's own writes.
            disk.dieAfter(commits);
            run.win();
            killed = disk.died();
        }
        disk.revive();
        std::ostringstream messages;
        const rt::Store afterRestart(file, messages);
        std::size_t kept = 0;
        for (const std::string& key : winKeys) kept += afterRestart.get(key).isNone() ? 0 : 1;
        // If the win were split over two transactions, a death after the first would leave some of
        // the six keys and fail here.
        EXPECT_TRUE(kept == 0 || kept == winKeys.size())
            << "killed after " << commits << " write(s): " << kept << " of the win's keys kept";
        // The first round the disk survives must show all six keys. Without this check a win that
        // stored nothing would pass every round with 0 kept.
        if (!killed) {
            EXPECT_EQ(kept, winKeys.size());
            break;
        }
        ASSERT_LT(commits, 20) << "the win never completes";
    }
}

TEST(Win, WithTheSoundOffNothingPlays) {
    WonLevel1 run(3, {.sound = false});
    run.win();
    EXPECT_TRUE(run.f.soundsStarted().empty());
}

TEST(Loss, ButtonsCounterAndTeardownOfTheWorldTwoSecondsAfterTheFall) {
    LevelFixture f(2);
    LevelView& v = f.view();
    // Taken before the drop, because the drop may hang another piece, which would then be the
    // latest.
    b2Body* first = latestPieceOf(v.model());
    f.tapDrop();
    LevelFixture::place(first, 240, 700);
    f.frames(1);
    // 1990 ms and then 20 ms more put the two-second delay between the checks: nothing is counted
    // or shown before it, everything after.
    f.waitMs(1990);
    EXPECT_TRUE(f.store.get(progress::kLoser).isNone());
    EXPECT_TRUE(v.resultButtons.empty());
    f.waitMs(20);
    EXPECT_EQ(stored(f, progress::kLoser), 1);
    ASSERT_EQ(v.resultButtons.size(), 2u);
    EXPECT_EQ(v.resultButtons[0]->picture(), "backwards");
    EXPECT_DOUBLE_EQ(v.resultButtons[0]->x, 95);
    EXPECT_EQ(v.resultButtons[1]->picture(), "tryagain");
    EXPECT_DOUBLE_EQ(v.resultButtons[1]->x, 270);
    EXPECT_DOUBLE_EQ(v.resultButtons[1]->y, 400 - 125);
    EXPECT_FALSE(v.model().reading().stopwatchRunning);
    EXPECT_FALSE(v.model().reading().lossDelayRunning);
    EXPECT_EQ(v.model().world(), nullptr);
    EXPECT_EQ(latestPieceOf(v.model()), nullptr);
    EXPECT_EQ(sliderOf(v.model()), nullptr);

    // A lost level stays as it is when the application goes to the background.
    f.background();
    EXPECT_NE(v.worldUIContainer, nullptr);
    EXPECT_FALSE(v.tornDown());
    f.waitMs(5000);
    // Still 1 after five more seconds: going to the background and waiting do not count the same
    // loss again.
    EXPECT_EQ(stored(f, progress::kLoser), 1);
}

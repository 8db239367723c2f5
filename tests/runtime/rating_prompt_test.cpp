/*
 * Drives the rating prompt through launches, events and answers, and checks when it asks, what
 * each answer leads to and what lasts in the counts file. The fixture owns the clock, the message
 * stream and the lists that record dialogs and opened pages, so they outlast a single prompt.
 * Destroying one prompt and making another on the same file stands for a new run of the game.
 * Tests of rejected settings and of failed saves build their prompt directly instead.
 */
#include "runtime/rating/rating_prompt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "runtime/scratch_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// A rating prompt set up as the game sets it up, on a clock the test moves.
class RatingPromptTest : public ::testing::Test {
  protected:
    // May be called several times in a test: each prompt shares the counts file and the recorders.
    // The callbacks capture the fixture, so a prompt must not outlive it.
    std::unique_ptr<rt::RatingPrompt> make() {
        // The clock is passed as a function that reads now_ when called, so moving now_ also moves
        // time for a prompt that already exists.
        auto prompt =
            std::make_unique<rt::RatingPrompt>(countsFile(), messages_, [this] { return now_; });
        // The tests count against these numbers: 3 launches, 4 events, and a day before a
        // reminder.
        prompt->setLaunchesUntilPrompt(3);
        prompt->setSignificantEventsUntilPrompt(4);
        prompt->setDaysBeforeReminding(1);
        prompt->setStoreAppId("org.kalvorin.game");
        prompt->setTitle("Your Review!");
        prompt->setMessage("Please rate.");
        prompt->setButtonLabels("yes", "no", "not now");
        // Records each dialog as one string, so the size of shown_ is the number of times the
        // player was asked.
        prompt->onPrompt([this](const std::string& title, const std::string& message,
                                const rt::RatingPrompt::Labels& labels) {
            shown_.push_back(title + "|" + message + "|" + labels[0] + "," + labels[1] + "," +
                             labels[2]);
        });
        prompt->setUrlOpener([this](const std::string& url) { opened_.push_back(url); });
        return prompt;
    }
    std::filesystem::path countsFile() const { return dir_ / "rating.ini"; }

    ScratchDir dir_;
    std::ostringstream messages_;
    // A fixed start keeps the results independent of the day the tests run.
    std::chrono::system_clock::time_point now_{std::chrono::seconds(1'800'000'000)};
    std::vector<std::string> shown_;
    std::vector<std::string> opened_;
};

TEST_F(RatingPromptTest, AsksOnceBothThresholdsAreReached) {
    auto prompt = make();
    for (int i = 0; i < 3; ++i) prompt->countLaunch();
    // Three launches meet their threshold but three events are one short of four, so nothing shows
    // until the next event.
    for (int i = 0; i < 3; ++i) prompt->countSignificantEvent();
    EXPECT_TRUE(shown_.empty());
    prompt->countSignificantEvent();
    ASSERT_EQ(1u, shown_.size());
    EXPECT_EQ("Your Review!|Please rate.|yes,no,not now", shown_[0]);
    EXPECT_TRUE(prompt->prompting());
    prompt->countSignificantEvent();  // no second dialog over the open one
    EXPECT_EQ(1u, shown_.size());

    EXPECT_TRUE(prompt->answer(rt::RatingPrompt::kYes));
    EXPECT_EQ(
        std::vector<std::string>{"https://play.google.com/store/apps/details?id=org.kalvorin.game"},
        opened_);
    // A thousand days is far past the one-day reminder, so only the given answer can explain the
    // silence.
    now_ += 1000 * 24h;
    prompt->countLaunch();
    EXPECT_EQ(1u, shown_.size());                          // answered: never again
    EXPECT_FALSE(prompt->answer(rt::RatingPrompt::kYes));  // no dialog open
    EXPECT_EQ(1u, opened_.size());
    EXPECT_EQ("", messages_.str());
}

TEST_F(RatingPromptTest, NotNowAsksAgainAfterTheReminderTimeAndNoEndsIt) {
    auto prompt = make();
    for (int i = 0; i < 3; ++i) prompt->countLaunch();
    for (int i = 0; i < 4; ++i) prompt->countSignificantEvent();
    // 7 is no button: the answer is refused and the dialog stays open, which is why the next
    // answer is still accepted.
    EXPECT_FALSE(prompt->answer(7));
    ASSERT_TRUE(prompt->answer(rt::RatingPrompt::kNotNow));
    // 23 hours fall short of the day; the 2 added below make 25, and the next event then asks
    // again.
    now_ += 23h;
    prompt->countSignificantEvent();
    EXPECT_EQ(1u, shown_.size());
    now_ += 2h;
    prompt->countSignificantEvent();
    EXPECT_EQ(2u, shown_.size());
    ASSERT_TRUE(prompt->answer(rt::RatingPrompt::kNo));
    now_ += 100 * 24h;
    prompt->countLaunch();
    EXPECT_EQ(2u, shown_.size());
    EXPECT_TRUE(opened_.empty());
}

TEST_F(RatingPromptTest, CountsAndAnswerLastAcrossRuns) {
    {
        // Nothing saves explicitly, so the counts must have reached the file by the time this
        // prompt is destroyed.
        auto prompt = make();
        prompt->countLaunch();
        prompt->countLaunch();
        prompt->countSignificantEvent();
    }
    {
        auto prompt = make();
        EXPECT_EQ(2, prompt->counts().launches);
        EXPECT_EQ(1, prompt->counts().significantEvents);
        // Only together do the runs reach the thresholds: 2 + 1 launches and 1 + 3 events.
        prompt->countLaunch();
        for (int i = 0; i < 3; ++i) prompt->countSignificantEvent();
        ASSERT_EQ(1u, shown_.size());
        prompt->answer(rt::RatingPrompt::kNo);
    }
    auto prompt = make();
    EXPECT_EQ(rt::RatingCounts::Answer::No, prompt->counts().answer);
    prompt->countLaunch();
    EXPECT_EQ(1u, shown_.size());
}

TEST_F(RatingPromptTest, DebugModeAsksEveryTime) {
    auto prompt = make();
    prompt->setDebugMode(true);
    // One launch and no events meet neither threshold, and the No given below does not stop the
    // second dialog either.
    prompt->countLaunch();
    ASSERT_EQ(1u, shown_.size());
    prompt->answer(rt::RatingPrompt::kNo);
    prompt->countLaunch();
    EXPECT_EQ(2u, shown_.size());
}

TEST_F(RatingPromptTest, ASetUpStopsAtTheFirstRejectedSetting) {
    rt::RatingPrompt prompt(countsFile(), messages_);
    EXPECT_THROW(prompt.setLaunchesUntilPrompt(-1), std::invalid_argument);
    EXPECT_THROW(prompt.setDaysBeforeReminding(-0.5), std::invalid_argument);
    EXPECT_THROW(prompt.setTitle(""), std::invalid_argument);
    EXPECT_THROW(prompt.setButtonLabels("yes", "", "not now"), std::invalid_argument);
    EXPECT_THROW(prompt.setStoreAppId("org.kalvorin game"), std::invalid_argument);
    // The block as the game's start-up writes it: the empty store id ends it.
    try {
        // The exception from the empty id skips the title and the launch, which the checks after
        // the block confirm: no title, no launch counted, no file written.
        prompt.setLaunchesUntilPrompt(3);
        prompt.setStoreAppId("");
        prompt.setTitle("Your Review!");
        prompt.countLaunch();
        FAIL() << "an empty store id was taken";
    } catch (const std::invalid_argument&) {
    }
    EXPECT_EQ("", prompt.title());
    EXPECT_EQ(0, prompt.counts().launches);
    EXPECT_FALSE(std::filesystem::exists(countsFile()));
    EXPECT_FALSE(prompt.shouldPrompt());  // without a store page there is nothing to ask for
}

TEST_F(RatingPromptTest, ADamagedCountsFileIsToldAndCountedAfresh) {
    // Lines are judged one by one: the bad first and third fall back to 0 and None and are
    // reported by number, while the 5 on the second is kept.
    writeFile(countsFile(), "launches = many\nsignificant_events = 5\nanswer = maybe\n");
    auto prompt = make();
    EXPECT_EQ(0, prompt->counts().launches);
    EXPECT_EQ(5, prompt->counts().significantEvents);
    EXPECT_EQ(rt::RatingCounts::Answer::None, prompt->counts().answer);
    EXPECT_THAT(messages_.str(), HasSubstr("rating.ini:1:"));
    EXPECT_THAT(messages_.str(), HasSubstr("rating.ini:3:"));
    // Counting rewrites the file, so reading it again gives 0 + 1 launches and no complaints.
    prompt->countLaunch();
    std::ostringstream again;
    EXPECT_EQ(1, rt::readRatingCounts(countsFile(), again).launches);
    EXPECT_EQ("", again.str());
}

TEST_F(RatingPromptTest, CountsThatCannotBeSavedAreKeptForTheRun) {
    // A plain file stands where the directory should be, so nothing can be saved beneath it.
    writeFile(dir_ / "blocker", "");
    rt::RatingPrompt prompt(dir_ / "blocker/rating.ini", messages_);
    prompt.countLaunch();
    prompt.countLaunch();
    EXPECT_EQ(2, prompt.counts().launches);
    const std::string told = messages_.str();
    // Two launches mean two counts that cannot be saved, but the operator is told in a single
    // line.
    EXPECT_EQ(1, std::count(told.begin(), told.end(), '\n')) << told;
    EXPECT_THAT(messages_.str(), HasSubstr("cannot save its counts"));
}

}  // namespace

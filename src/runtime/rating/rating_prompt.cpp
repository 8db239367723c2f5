/*
 * Counts launches and significant events, decides when the player is asked to rate the app, and
 * keeps the answer. Both counting calls take the same path: raise a counter, save the counts, then
 * call the prompt hook if shouldPrompt() agrees. Calling the hook marks a dialog as open, which
 * holds back further prompts until answer() gets a valid index. Thresholds, texts and the store id
 * are not saved with the counts, so they must be set in each run before the counting call that
 * should use them.
 */
#include "runtime/rating/rating_prompt.h"

#include <cmath>
#include <ostream>
#include <stdexcept>

namespace rt {
namespace {

void require(bool valid, const char* what) {
    if (!valid) throw std::invalid_argument(std::string("rating prompt: ") + what);
}

bool isAppId(const std::string& id) {
    if (id.empty()) return false;
    for (const char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

RatingPrompt::RatingPrompt(std::filesystem::path countsFile, std::ostream& diagnostics, Clock clock)
    : countsFile_(std::move(countsFile)), diagnostics_(&diagnostics), clock_(std::move(clock)) {
    // The parameter has been moved from by now, so the member is used.
    if (!countsFile_.empty()) counts_ = readRatingCounts(countsFile_, diagnostics);
}

void RatingPrompt::setLaunchesUntilPrompt(int launches) {
    require(launches >= 0, "launches until the prompt must not be negative");
    launchesUntilPrompt_ = launches;
}

void RatingPrompt::setSignificantEventsUntilPrompt(int events) {
    require(events >= 0, "significant events until the prompt must not be negative");
    eventsUntilPrompt_ = events;
}

void RatingPrompt::setDaysBeforeReminding(double days) {
    // A NaN would make the comparison in shouldPrompt() false, so the reminder would come without
    // any wait.
    require(std::isfinite(days) && days >= 0, "the time before reminding must be 0 or more days");
    daysBeforeReminding_ = days;
}

void RatingPrompt::setStoreAppId(const std::string& id) {
    require(isAppId(id), "the store application id must be letters, digits, '_' and '.'");
    storeAppId_ = id;
}

void RatingPrompt::setTitle(const std::string& title) {
    require(!title.empty(), "the title must not be empty");
    title_ = title;
}

void RatingPrompt::setMessage(const std::string& message) {
    require(!message.empty(), "the message must not be empty");
    message_ = message;
}

void RatingPrompt::setButtonLabels(const std::string& yes, const std::string& no,
                                   const std::string& notNow) {
    require(!yes.empty() && !no.empty() && !notNow.empty(), "button labels must not be empty");
    labels_ = {yes, no, notNow};
}

void RatingPrompt::countLaunch() {
    ++counts_.launches;
    save();
    promptIfDue();
}

void RatingPrompt::countSignificantEvent() {
    ++counts_.significantEvents;
    save();
    promptIfDue();
}

bool RatingPrompt::shouldPrompt() const {
    if (storeAppId_.empty() || prompting_) return false;
    if (debugMode_) return true;
    using Answer = RatingCounts::Answer;
    if (counts_.answer == Answer::Yes || counts_.answer == Answer::No) return false;
    // Both thresholds must be reached: with 3 launches and 2 events required, 5 launches and 1
    // event do not prompt.
    if (counts_.launches < launchesUntilPrompt_ || counts_.significantEvents < eventsUntilPrompt_) {
        return false;
    }
    if (counts_.answer == Answer::Later) {
        const auto answeredAt =
            std::chrono::system_clock::time_point(std::chrono::seconds(counts_.laterAnsweredAt));
        // Days with a fraction: an answer 36 hours old gives 1.5, enough for a wait of 1 day but
        // not of 2. A clock set back before the answer gives a negative wait, which holds the
        // prompt back even at 0 days.
        const std::chrono::duration<double, std::ratio<86400>> waited = now() - answeredAt;
        if (waited.count() < daysBeforeReminding_) return false;
    }
    return true;
}

void RatingPrompt::promptIfDue() {
    if (!promptHook_ || !shouldPrompt()) return;
    // Set before the hook runs, so that a hook which calls answer() at once finds the dialog open.
    prompting_ = true;
    promptHook_(title_, message_, labels_);
}

bool RatingPrompt::answer(int index) {
    if (!prompting_ || index < kYes || index > kNotNow) return false;
    prompting_ = false;
    using Answer = RatingCounts::Answer;
    if (index == kYes) {
        counts_.answer = Answer::Yes;
    } else if (index == kNo) {
        counts_.answer = Answer::No;
    } else {
        counts_.answer = Answer::Later;
        counts_.laterAnsweredAt =
            std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
    }
    // Saved before the store page is opened, so the answer is already recorded when control passes
    // to the opener.
    save();
    if (index == kYes && urlOpener_) urlOpener_(storePageUrl());
    return true;
}

std::string RatingPrompt::storePageUrl() const {
    return storePageBase_ + storeAppId_;
}

std::chrono::system_clock::time_point RatingPrompt::now() const {
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

void RatingPrompt::save() {
    if (countsFile_.empty()) return;
    const std::string error = writeRatingCounts(countsFile_, counts_);
    // Only the first of several failed saves in a row is told; a save that succeeds arms the
    // message again.
    if (!error.empty() && !saveFailing_) {
        *diagnostics_ << "rating prompt: cannot save its counts to \"" << countsFile_.string()
                      << "\" (" << error << "); they are kept for this run\n"
                      << std::flush;
    }
    saveFailing_ = !error.empty();
}

}  // namespace rt

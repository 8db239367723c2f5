#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include "runtime/rating/rating_counts.h"

namespace rt {

// The app-rating prompt: after enough launches and significant events it asks the player, once,
// to rate the app in its store. The dialog itself is drawn by whoever sets onPrompt; the answer
// comes back through answer(). "yes" opens the store page, "no" ends the prompting for good,
// "not now" asks again once the reminder time has passed.
//
// The counts live in their own small file (see RatingCounts), written at every change.
// Setters throw std::invalid_argument for a value they cannot use, so that a set-up made of
// several calls stops at the first bad one.
class RatingPrompt {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using Labels = std::array<std::string, 3>;  // yes, no, not now
    using PromptHook =
        std::function<void(const std::string& title, const std::string& message, const Labels&)>;
    using UrlOpener = std::function<void(const std::string& url)>;

    enum AnswerIndex { kYes = 0, kNo = 1, kNotNow = 2 };

    // countsFile empty: the counts are kept for this run only. A clock may be given for tests.
    RatingPrompt(std::filesystem::path countsFile, std::ostream& diagnostics, Clock clock = {});

    void setLaunchesUntilPrompt(int launches);         // from 0
    void setSignificantEventsUntilPrompt(int events);  // from 0
    void setDaysBeforeReminding(double days);          // from 0, the wait after "not now"
    void setStoreAppId(const std::string& id);  // an application id: letters, digits, '_' and '.'
    // Debug mode shows the prompt at every launch and event, whatever was counted or answered.
    void setDebugMode(bool on) { debugMode_ = on; }
    void setTitle(const std::string& title);      // not empty
    void setMessage(const std::string& message);  // not empty
    void setButtonLabels(const std::string& yes, const std::string& no,
                         const std::string& notNow);  // none empty

    // Who shows the dialog, and how a web address is opened.
    void onPrompt(PromptHook hook) { promptHook_ = std::move(hook); }
    void setUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }

    // Count one launch or one significant event, then prompt if it is time.
    void countLaunch();
    void countSignificantEvent();

    // Whether counting now would show the prompt: a store id is set, no dialog is open, and
    // either debug mode is on, or nothing was answered (or "not now" long enough ago) and both
    // thresholds are reached.
    bool shouldPrompt() const;
    bool prompting() const { return prompting_; }

    // The player's choice in the open dialog (kYes, kNo, kNotNow); false when no dialog is
    // open or the index is none of these.
    bool answer(int index);

    // The store page of the app: the base address with the store id after it.
    std::string storePageUrl() const;
    static constexpr const char* kAndroidStorePage =
        "https://play.google.com/store/apps/details?id=";
    void setStorePageBase(std::string base) { storePageBase_ = std::move(base); }

    const RatingCounts& counts() const { return counts_; }
    const std::string& storeAppId() const { return storeAppId_; }
    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const Labels& labels() const { return labels_; }

  private:
    void promptIfDue();
    void save();
    std::chrono::system_clock::time_point now() const;

    std::filesystem::path countsFile_;
    std::ostream* diagnostics_;
    Clock clock_;
    RatingCounts counts_;
    bool saveFailing_ = false;

    int launchesUntilPrompt_ = 0;
    int eventsUntilPrompt_ = 0;
    double daysBeforeReminding_ = 0;
    bool debugMode_ = false;
    std::string storeAppId_;
    std::string storePageBase_ = kAndroidStorePage;
    std::string title_;
    std::string message_;
    Labels labels_;

    PromptHook promptHook_;
    UrlOpener urlOpener_;
    bool prompting_ = false;
};

}  // namespace rt

#pragma once
// The application object: owns the view stack (through the platform) and the progress store,
// makes the home screen its first view and then sets up the services that live for the whole
// run, in a fixed order.

#include <array>
#include <memory>
#include <string>

#include "app/KalvorinSettings.h"
#include "runtime/events.h"

namespace rt {
class Ads;
class DisplayObject;
class Dialog;
class Platform;
class RatingPrompt;
class Settings;
class Social;
class Store;
class Timer;
}  // namespace rt

class Kalvorin {
  public:
    Kalvorin(rt::Platform& platform, rt::Store& store, rt::Settings& settings,
             const KalvorinSettings& values, rt::Social& social, rt::RatingPrompt& rating,
             rt::Ads& ads);
    ~Kalvorin();

    // The splash picture is scaled to fit the screen with its proportions kept, bars around it.
    const std::string splashScreenScaleMode = "letterbox";

    // Shows the splash, makes the first view and runs the start-up (the creation-complete event).
    void launch();
    void creationCompleteHandler();
    void onDeactivateApp();

    bool ratingSetUp() const { return ratingSetUp_; }

  private:
    void setUpRating();
    void showRatingDialog(const std::string& title, const std::string& message,
                          const std::array<std::string, 3>& labels);
    void hideSplash();

    rt::Platform& platform_;
    rt::Store& store_;
    KalvorinSettings values_;
    rt::Social& social_;
    rt::RatingPrompt& rating_;
    rt::Ads& ads_;
    rt::Scope scope_;
    std::shared_ptr<rt::Dialog> ratingDialog_;
    std::shared_ptr<rt::DisplayObject> splash_;
    std::unique_ptr<rt::Timer> splashTimer_;
    bool ratingSetUp_ = false;
};

// Registers every screen of the game with the view stack by the name the game pushes it by.
void registerViews(rt::Platform& platform);

#pragma once
// The advertising component. This build shows a house banner drawn by the game itself, for the
// configured banner unit, at the bottom centre over every view; the interstitial is loaded (its
// picture prepared) and never shown.

#include <memory>
#include <string>

#include "runtime/display.h"

namespace rt {

class Stage;

class Ads {
  public:
    Ads(Stage& stage, std::string bannerPicture)
        : stage_(stage), bannerPicture_(std::move(bannerPicture)) {}
    ~Ads();
    Ads(const Ads&) = delete;
    Ads& operator=(const Ads&) = delete;

    void start(const std::string& bannerUnit);
    // Shows the banner centred at the bottom edge of the screen; it stays for the whole run.
    void showBanner();
    // Loads an interstitial for the unit; false when the unit is empty (nothing to load).
    bool loadInterstitial(const std::string& unit);

    bool started() const { return !unit_.empty(); }
    bool interstitialLoaded() const { return interstitialLoaded_; }
    const DisplayObject* banner() const { return banner_.get(); }

  private:
    Stage& stage_;
    std::string bannerPicture_;
    std::string unit_;
    bool interstitialLoaded_ = false;
    std::shared_ptr<Image> banner_;
};

}  // namespace rt

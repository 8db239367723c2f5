/*
 * Keeps a single banner image, created at the first showing and positioned again at each further
 * one, while an interstitial is no more than a flag.
 */
#include "runtime/ads.h"

#include "runtime/stage.h"

namespace rt {

Ads::~Ads() {
    if (banner_) banner_->removeFromParent();
}

void Ads::start(const std::string& bannerUnit) {
    unit_ = bannerUnit.empty() ? "house" : bannerUnit;
}

void Ads::showBanner() {
    if (!banner_) {
        banner_ = std::make_shared<Image>(bannerPicture_);
        banner_->id = "banner";
    }
    banner_->x = (stage_.width() - banner_->width()) / 2;
    banner_->y = stage_.height() - banner_->height();
    stage_.overlayLayer().addChild(banner_);
}

bool Ads::loadInterstitial(const std::string& unit) {
    if (unit.empty()) return false;
    interstitialLoaded_ = true;
    return true;
}

}  // namespace rt

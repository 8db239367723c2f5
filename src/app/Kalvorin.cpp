#include "app/Kalvorin.h"

#include <algorithm>

#include "runtime/ads.h"
#include "runtime/assets.h"
#include "runtime/dialog.h"
#include "runtime/platform.h"
#include "runtime/rating/rating_prompt.h"
#include "runtime/social.h"
#include "ui/screens.h"

namespace {
constexpr double kSplashMs = 600;
}

Kalvorin::Kalvorin(rt::Platform& platform, rt::Store& store, rt::Settings& settings,
                   const KalvorinSettings& values, rt::Social& social, rt::RatingPrompt& rating,
                   rt::Ads& ads)
    : platform_(platform),
      store_(store),
      values_(values),
      social_(social),
      rating_(rating),
      ads_(ads) {
    rt::Context& ctx = platform_.ctx;
    ctx.store = &store_;
    ctx.settings = &settings;
    ctx.social = &social_;
    ctx.rating = &rating_;
    ctx.ads = &ads_;
    rating_.onPrompt([this](const std::string& t, const std::string& m,
                            const std::array<std::string, 3>& l) { showRatingDialog(t, m, l); });
    rating_.setUrlOpener([this](const std::string& url) { platform_.device->openUrl(url); });
    rating_.setStorePageBase(values_.storePageBase);
}

Kalvorin::~Kalvorin() {
    rating_.onPrompt({});
    rating_.setUrlOpener({});
}

void Kalvorin::launch() {
    // The splash, letterboxed: scaled to fit, proportions kept, centred on a dark bar colour.
    auto splash = std::make_shared<rt::Group>();
    auto bars = std::make_shared<rt::Shape>();
    const double w = platform_.stage.width(), h = platform_.stage.height();
    bars->beginFill(0x1d120b);
    bars->drawRect(0, 0, w, h);
    bars->endFill();
    splash->addChild(bars);
    auto picture = std::make_shared<rt::Image>("splash");
    const rt::Size size = rt::pictureSize("splash");
    if (size.w > 0 && size.h > 0) {
        const double s = std::min(w / size.w, h / size.h);
        picture->scaleX = picture->scaleY = s;
        picture->x = (w - size.w * s) / 2;
        picture->y = (h - size.h * s) / 2;
    }
    splash->addChild(picture);
    splash->mouseEnabled = false;
    splash_ = splash;
    platform_.stage.overlayLayer().addChild(splash_);
    splashTimer_ = std::make_unique<rt::Timer>(platform_.clock, kSplashMs, 1);
    splashTimer_->tick.add(scope_, this, &Kalvorin::hideSplash);
    splashTimer_->start();

    platform_.clock.dispatch([this] { screens::pushHome(*platform_.views); });
    platform_.clock.dispatch([this] { creationCompleteHandler(); });
}

void Kalvorin::hideSplash() {
    if (splash_) splash_->removeFromParent();
    splash_.reset();
}

void Kalvorin::creationCompleteHandler() {
    // 1. The screen stays on while the game runs.
    platform_.device->keepAwake();
    // 2.-3. Advertising, with the banner at the bottom centre for the whole run.
    ads_.start(values_.bannerAdUnit);
    ads_.showBanner();
    // 4. An interstitial is loaded and never shown; a failure does not matter.
    ads_.loadInterstitial(values_.interstitialAdUnit);
    // The reaction to the background runs on every build: a level or the grid lets go of its
    // screen when sent there, and without a fresh home screen the player would come back to a
    // dead, empty screen.
    platform_.ctx.appDeactivate.add(scope_, this, &Kalvorin::onDeactivateApp);
    // 5. The rest needs the social-network component.
    if (!social_.isSupported()) return;
    // 6.
    social_.init(values_.facebookAppId, "");
    // 7.
    setUpRating();
}

void Kalvorin::setUpRating() {
    // One block: the first failing step ends it, and start-up goes on.
    try {
        rating_.setLaunchesUntilPrompt(3);
        rating_.setSignificantEventsUntilPrompt(4);
        rating_.setDaysBeforeReminding(1);
        rating_.setStoreAppId(values_.storeAppId);
        rating_.setDebugMode(false);
        rating_.setTitle("Your Review!");
        rating_.setMessage(
            "It would be very nice if you could rate the app and support us with your review.");
        rating_.setButtonLabels("yes", "no", "not now");
        rating_.countLaunch();
        ratingSetUp_ = true;
    } catch (const std::exception&) {
    }
}

void Kalvorin::onDeactivateApp() {
    screens::pushHome(*platform_.views);
    platform_.sound->stopAll();
}

void Kalvorin::showRatingDialog(const std::string& title, const std::string& message,
                                const std::array<std::string, 3>& labels) {
    ratingDialog_ = std::make_shared<rt::Dialog>(
        platform_.stage, title, message, std::vector<std::string>(labels.begin(), labels.end()));
    ratingDialog_->answered.add(scope_, rt::HandlerKey::token(this, 1),
                                [this](int index) { rating_.answer(index); });
    ratingDialog_->show();
}

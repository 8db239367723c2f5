#pragma once
// The trophy screen: five badges, one per play counter, lit once the counter has passed its
// threshold. It plays its own music; its share button opens the share callout, and its back
// button and the back key lead to a new home screen.
//
// Control ids: the badges "img1" (wins), "img2" (losses), "img4" (touches), "img5" (slow wins),
// "img6" (fast wins); "shareBtn", "zurueck" (back), "vgroup1" (the content group); the share
// callout's icons are "fb", "twitter" and "email".

#include <array>
#include <memory>
#include <string>

#include "game/counters.h"
#include "runtime/display.h"
#include "runtime/http/http_service.h"
#include "runtime/social.h"
#include "runtime/sound.h"
#include "runtime/view.h"
#include "ui/screens.h"
#include "views/menu_screen.h"
#include "views/score_share.h"

class MyCalloutShare;

class trophies : public MenuScreen {
  public:
    static constexpr const char* kMusic = "musicTrophies";

    struct BadgeRule {
        progress::PlayCounter counter;
        double threshold;  // lit when the counter is strictly greater
        const char* lit;
        const char* unlit;
        const char* caption;
    };
    // In the order in which the badges are set: winsBadge, lossesBadge, touchesBadge,
    // slowWinsBadge, fastWinsBadge.
    static const std::array<BadgeRule, 5> kBadges;

    explicit trophies(rt::Context& ctx);
    ~trophies() override;

    std::string viewName() const override { return screens::kTrophies; }
    void describeState(rt::JsonWriter& j) const override;

    void erfolg();
    void setTrophies();
    void share_clickHandler();
    void fbShare();
    void twitterShare();
    void emailShare();
    // The Facebook events after the icon's login: the own profile, then the upload.
    void onFacebookLoggedIn();
    void backView();
    void view1_backKeyPressedHandler(rt::BackKeyEvent& e);
    void viewDeactivated();

    std::shared_ptr<rt::Image> winsBadge, lossesBadge, touchesBadge, slowWinsBadge, fastWinsBadge;
    std::shared_ptr<rt::Image> shareBtn, zurueck;
    std::shared_ptr<MyCalloutShare> myShare;
    // Empty unless the music started.
    std::unique_ptr<rt::SoundChannel> sndChannel1;
    // Its upload's answer is not read.
    ScoreShare scoreShare;

    // The badges in the order of kBadges.
    std::array<std::shared_ptr<rt::Image>, 5> badges() const {
        return {winsBadge, lossesBadge, touchesBadge, slowWinsBadge, fastWinsBadge};
    }

  private:
    void layout();
    void stopMusic();
    void leaveForHome();
    void stopListeningToSocial();
};

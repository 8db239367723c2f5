#pragma once
// The level grid: forty tiles, one per level, each showing its level's stars; a tile is open for
// every level up to one past the highest level won. The grid is the only way from the menus into
// a level. It plays the menu music, shows the total points and opens the settings callout.
//
// Control ids: the tiles are "lvl1" ... "lvl40" (tile N opens level N), the settings button
// "calloutB", the total "pointsLbl", the points button "pointsFB", the content group "vgroup1".

#include <array>
#include <memory>
#include <string>

#include "game/level_count.h"
#include "runtime/clock.h"
#include "runtime/display.h"
#include "runtime/http/http_service.h"
#include "runtime/social.h"
#include "runtime/sound.h"
#include "runtime/view.h"
#include "ui/screens.h"
#include "views/menu_screen.h"
#include "views/score_share.h"

class MyCallout;
enum class SettingsChoice;

class chooseLevel : public MenuScreen {
  public:
    static constexpr int kLevels = kalvorin::kLevelCount;
    // Any alpha other than exactly 1 marks a tile as locked.
    static constexpr double kLockedAlpha = 0.45;
    static constexpr const char* kMusic = "musicGrid";

    explicit chooseLevel(rt::Context& ctx);
    ~chooseLevel() override;

    std::string viewName() const override { return screens::kGrid; }
    void describeState(rt::JsonWriter& j) const override;

    // Activation: arms the set-up, then the background listeners, rendering quality and total.
    void setTimer();
    void controllHomeButton_creationCompleteHandler();
    // The set-up, 100 ms after each activation: star pictures, music, opening of tiles.
    void setAlpha();
    // Starts the menu music when "sound" is "an".
    void erfolg();

    // Tile N tapped (N = 1 ... 40).
    void img_clickHandler(int level);
    void view1_backKeyPressedHandler(rt::BackKeyEvent& e);
    void viewDeactivated();
    void openSettings();
    void settingsChosen(SettingsChoice choice);
    void backView();
    void deactivateApp();
    void setNull();
    // The sharing sequence: login where needed, own profile, upload, friends list, friends' screen.
    void shareScore();
    void onFacebookLoggedIn();
    void onFacebookEnded();
    void onFacebookResponse2(const rt::SocialResponse& response);
    void srvSendFBData_resultHandler();

    // The tiles, img[N - 1] showing level N; all empty once setNull has dropped them.
    std::array<std::shared_ptr<rt::Image>, kLevels> img;
    // The star pictures' names, lvlNstarK at [N - 1][K]; emptied by setNull.
    std::array<std::array<std::string, 4>, kLevels> starPictures;
    std::shared_ptr<rt::Shape> recta;
    std::shared_ptr<rt::Image> world1, calloutB, pointsFB;
    std::shared_ptr<rt::Label> pointsLbl;
    std::shared_ptr<MyCallout> myCallout;
    rt::Timer timerToPreventError;
    ScoreShare scoreShare;
    // Empty until the music first starts.
    std::unique_ptr<rt::SoundChannel> sndChannel1;

    bool dropped() const { return dropped_; }
    bool musicPlaying() const { return sndChannel1 && sndChannel1->playing(); }

  private:
    void layout();
    void playMusic();
    void stopMusicIfStarted();
    void removeBackgroundListeners();
    void stopListeningToSocial();
    void stopForLeaving();
    void stopForHome();
    void droppedGridTapped();

    bool dropped_ = false;
    // Set once the grid leads elsewhere (a tile, the back key, the callout's back button).
    bool leaving_ = false;
};

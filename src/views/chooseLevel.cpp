#include "views/chooseLevel.h"

#include <algorithm>

#include "game/level_record.h"
#include "game/sound_setting.h"
#include "game/total_points.h"
#include "runtime/context.h"
#include "runtime/device.h"
#include "runtime/json.h"
#include "runtime/settings/settings.h"
#include "runtime/social.h"
#include "runtime/stage.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"
#include "runtime/view_stack.h"
#include "ui/MyCallout.h"
#include "ui/screens.h"
#include "ui/settings_choice.h"
#include "views/share_actions.h"

namespace {

constexpr double kSetUpDelayMs = 100;
constexpr int kMusicLoops = 20;
constexpr int kColumns = 5;
constexpr double kTile = 68, kGapX = 14, kGapY = 7;
constexpr double kButton = 64;
constexpr double kTitleW = 320;
constexpr double kPointsW = 200, kPointsH = 60;
constexpr double kTilesTop = 146;
// Room kept free at the bottom of the screen for the advertising banner.
constexpr double kBannerRoom = 56;
// Going back slides the grid out to the right; a level comes in from the right.
constexpr rt::Transition kSlideBack = rt::Transition::SlideRight;
constexpr rt::Transition kSlideToLevel = rt::Transition::SlideLeft;

}  // namespace

chooseLevel::chooseLevel(rt::Context& c)
    : MenuScreen(c),
      recta(std::make_shared<rt::Shape>()),
      world1(std::make_shared<rt::Image>("world1")),
      calloutB(std::make_shared<rt::Image>("einstellungen")),
      pointsFB(std::make_shared<rt::Image>("points")),
      pointsLbl(std::make_shared<rt::Label>("")),
      myCallout(std::make_shared<MyCallout>(c)),
      timerToPreventError(*c.clock, kSetUpDelayMs, 1),
      scoreShare(c, [this] { return pointsLbl->text; }) {
    for (int n = 1; n <= kLevels; ++n) {
        const std::string level = std::to_string(n);
        for (int stars = 0; stars <= 3; ++stars)
            starPictures[n - 1][stars] = "lvl" + level + "star" + std::to_string(stars);
    }
    layout();
    viewDeactivate.add(scope, this, &chooseLevel::viewDeactivated);
    backKeyPressed.add(scope, this, &chooseLevel::view1_backKeyPressedHandler);
    viewActivate.add(scope, this, &chooseLevel::setTimer);
    viewActivate.add(scope, this, &chooseLevel::controllHomeButton_creationCompleteHandler);
    calloutB->click.add(scope, this, &chooseLevel::openSettings);
    vgroup1->click.add(scope, this, &chooseLevel::droppedGridTapped);
    scoreShare.answered.add(scope, this, &chooseLevel::onFacebookResponse2);
    scoreShare.loggedIn.add(scope, this, &chooseLevel::onFacebookLoggedIn);
    scoreShare.ended.add(scope, this, &chooseLevel::onFacebookEnded);
    // A failed upload is not listened for: the sequence simply ends there.
    scoreShare.acknowledged.add(scope, this, &chooseLevel::srvSendFBData_resultHandler);
}

// The callout layer holds an open callout too: close it so that it leaves with the grid.
chooseLevel::~chooseLevel() {
    myCallout->close();
}

void chooseLevel::layout() {
    const double w = ctx.stage->width(), h = ctx.stage->height();
    world1->x = (w - kTitleW) / 2;
    world1->y = 10;
    vgroup1->addChild(world1);

    // The points button under the title, the total in its clear middle.
    pointsFB->id = "pointsFB";
    pointsFB->setSize(kPointsW, kPointsH);
    pointsFB->x = (w - kPointsW) / 2;
    pointsFB->y = 78;
    vgroup1->addChild(pointsFB);
    pointsLbl->id = "pointsLbl";
    pointsLbl->font = rt::FontRole::Display;
    pointsLbl->fontSize = 22;
    pointsLbl->bold = true;
    pointsLbl->color = 0x5A3A1A;
    pointsLbl->align = rt::TextAlign::Center;
    pointsLbl->wrapWidth = kPointsW;
    pointsLbl->x = pointsFB->x;
    // The picture's clear middle is centred on its point (100, 38).
    pointsLbl->y = pointsFB->y + 38 - 0.65 * pointsLbl->fontSize;
    pointsLbl->mouseEnabled = false;
    // The grid slides in showing the total it will show; the activation writes the levels'
    // missing points and sets the text again, as it does on every activation.
    pointsLbl->text = rt::numberText(totals::sumLevelPoints(*ctx.store));
    vgroup1->addChild(pointsLbl);

    // Five tiles to a row, centred, between the points button and the banner.
    const int rows = kLevels / kColumns;
    const double gridW = kColumns * kTile + (kColumns - 1) * kGapX;
    const double gridH = rows * kTile + (rows - 1) * kGapY;
    const double left = (w - gridW) / 2;
    const double top = kTilesTop + std::max(0.0, (h - kBannerRoom - kTilesTop - gridH) / 2);

    recta->beginFill(0x1d120b, 0.22);
    recta->drawRoundRect(left - 12, top - 10, gridW + 24, gridH + 20, 18);
    recta->endFill();
    recta->mouseEnabled = false;
    vgroup1->addChild(recta);

    for (int n = 1; n <= kLevels; ++n) {
        auto tile = std::make_shared<rt::Image>(starPictures[n - 1][0]);
        tile->id = "lvl" + std::to_string(n);
        tile->setSize(kTile, kTile);
        tile->x = left + ((n - 1) % kColumns) * (kTile + kGapX);
        tile->y = top + ((n - 1) / kColumns) * (kTile + kGapY);
        // Level 1 is always playable; the others wait for the set-up to open them.
        tile->alpha = n == 1 ? 1.0 : kLockedAlpha;
        tile->click.add(scope, rt::HandlerKey::token(this, unsigned(n)),
                        [this, n] { img_clickHandler(n); });
        vgroup1->addChild(tile);
        img[n - 1] = tile;
    }

    // Outside vgroup1: the tap that opens the callout must not also close it.
    calloutB->id = "calloutB";
    calloutB->setSize(kButton, kButton);
    calloutB->x = 14;
    calloutB->y = 12;
    addChild(calloutB);
}

// --- activation and set-up --------------------------------------------------------------------

void chooseLevel::setTimer() {
    timerToPreventError.tick.add(scope, this, &chooseLevel::setAlpha);
    timerToPreventError.start();
}

void chooseLevel::controllHomeButton_creationCompleteHandler() {
    ctx.appDeactivate.add(scope, this, &chooseLevel::deactivateApp);
    // Nothing sets this back: from the first grid on, every screen renders in the cheaper mode.
    ctx.stage->setQuality(rt::RenderQuality::Low);
    pointsLbl->text = totals::totalPointsText(*ctx.store);
    pointsFB->click.add(scope, this, &chooseLevel::shareScore);
    myCallout->chosen.add(scope, this, &chooseLevel::settingsChosen);
}

void chooseLevel::setAlpha() {
    // A tick still pending when the tiles were dropped has nothing left to set up.
    if (dropped_) return;
    const rt::Store& store = *ctx.store;

    for (int n = 1; n <= kLevels; ++n)
        img[n - 1]->setPicture(starPictures[n - 1][progress::readLevelRecord(store, n).stars]);

    if (progress::isActive(store)) erfolg();

    timerToPreventError.stop();

    // Opening only ever raises alpha to 1.
    const int open = progress::openedLevels(store);
    for (int n = 1; n <= open; ++n) img[n - 1]->alpha = 1;
}

void chooseLevel::erfolg() {
    if (progress::soundOn(*ctx.store)) playMusic();
}

// The music plays on one channel at most: asked to start while it plays (the sound switched on
// in the callout before the set-up ran), it keeps playing as it is.
void chooseLevel::playMusic() {
    if (musicPlaying()) return;
    sndChannel1 = ctx.sound->play(kMusic, kMusicLoops);
}

void chooseLevel::stopMusicIfStarted() {
    if (progress::soundOn(*ctx.store) && sndChannel1) sndChannel1->stop();
}

void chooseLevel::removeBackgroundListeners() {
    ctx.appDeactivate.remove(this, &chooseLevel::deactivateApp);
}

// --- leaving ----------------------------------------------------------------------------------

void chooseLevel::img_clickHandler(int level) {
    if (dropped_ || leaving_) return;
    if (level >= 2 && img[level - 1]->alpha != 1) return;
    stopForLeaving();
    setNull();
    ctx.views->popAll(kSlideToLevel);
    screens::pushLevel(*ctx.views, level);
}

void chooseLevel::setNull() {
    dropped_ = true;
    for (auto& tile : img) {
        if (tile) tile->removeFromParent();
        tile.reset();
    }
    if (recta) recta->removeFromParent();
    recta.reset();
    for (auto& pictures : starPictures)
        for (auto& name : pictures) std::string().swap(name);
}

// The shared first steps of every way out of the grid.
void chooseLevel::stopForLeaving() {
    leaving_ = true;
    stopMusicIfStarted();
    removeBackgroundListeners();
    stopListeningToSocial();
}

// The back key and the callout's back button: the grid gives way to the home screen.
void chooseLevel::stopForHome() {
    stopForLeaving();
    myCallout->close();
    timerToPreventError.tick.remove(this, &chooseLevel::setAlpha);
}

void chooseLevel::view1_backKeyPressedHandler(rt::BackKeyEvent& e) {
    stopForHome();
    ctx.views->popView(kSlideBack);
    screens::pushHome(*ctx.views);
    // The stack's own back action would pop the new home screen again and uncover the old one.
    e.preventDefault();
}

void chooseLevel::viewDeactivated() {
    timerToPreventError.stop();
    myCallout->close();
}

// --- settings callout -------------------------------------------------------------------------

void chooseLevel::openSettings() {
    myCallout->openAbove(*calloutB, *vgroup1);
}

// Switched on, the music starts whatever "active" holds: the player asked for sound.
void chooseLevel::settingsChosen(SettingsChoice choice) {
    followSettingsChoice(
        choice, [this] { playMusic(); }, sndChannel1, [this] { backView(); });
}

// The callout has already popped this grid and pushed a new one; the home screen goes on top.
void chooseLevel::backView() {
    stopForHome();
    screens::pushHome(*ctx.views);
}

// --- the application in the background --------------------------------------------------------

void chooseLevel::deactivateApp() {
    setNull();
}

// Where nothing covers a grid that dropped its tiles in the background, the player comes back to
// it: the first tap on its content brings a fresh grid in its place.
void chooseLevel::droppedGridTapped() {
    if (!dropped_ || leaving_) return;
    leaving_ = true;
    ctx.views->popView(rt::Transition::None);
    screens::pushGrid(*ctx.views, rt::Transition::None);
}

// --- total points -----------------------------------------------------------------------------

// Sharing the score needs the social network: without it the button does nothing at all (no busy
// cursor, the music plays on).
void chooseLevel::shareScore() {
    if (!share::socialSupported(ctx)) return;
    ctx.device->setBusy(true);
    stopMusicIfStarted();
    scoreShare.whenLoginKnown([this] {
        if (!ctx.social->isLoggedIn())
            scoreShare.logIn();
        else
            scoreShare.askForMe();
    });
}

void chooseLevel::onFacebookLoggedIn() {
    ctx.social->graphRequest("me");
}

// A cancelled login or a failed request.
void chooseLevel::onFacebookEnded() {
    ctx.device->setBusy(false);
}

void chooseLevel::onFacebookResponse2(const rt::SocialResponse& response) {
    // The own profile ("me") is uploaded by the share sequence after this.
    ctx.device->setBusy(false);
    if (response.path == "me/friends") {
        std::vector<std::string> ids;
        ids.reserve(response.profiles.size());
        for (const rt::SocialProfile& p : response.profiles) ids.push_back(p.id);
        stopListeningToSocial();
        stopMusicIfStarted();
        removeBackgroundListeners();
        myCallout->close();
        // The grid stays beneath the friends' screen.
        screens::pushFriends(*ctx.views, std::move(ids));
    }
}

// Only the server's acknowledgement leads on to the friends list; any other answer ends the
// sequence like a failed request.
void chooseLevel::srvSendFBData_resultHandler() {
    if (ctx.social) ctx.social->requestFriends();
}

void chooseLevel::stopListeningToSocial() {
    scoreShare.stopListening();
}

void chooseLevel::describeState(rt::JsonWriter& j) const {
    j.key("grid").beginObject();
    j.field("dropped", dropped_);
    j.field("setUpPending",
            timerToPreventError.running() &&
                timerToPreventError.tick.has(rt::HandlerKey::of(this, &chooseLevel::setAlpha)));
    j.field("total", pointsLbl->text);
    j.field("music", musicPlaying());
    j.field("calloutOpen", myCallout->isOpen());
    j.field("lowQuality", ctx.stage->quality() == rt::RenderQuality::Low);
    j.key("tiles").beginArray();
    for (int n = 1; n <= kLevels; ++n) {
        const auto& tile = img[n - 1];
        if (!tile) continue;
        j.beginObject()
            .field("level", n)
            .field("picture", tile->picture())
            .field("open", tile->alpha == 1)
            .endObject();
    }
    j.endArray();
    j.endObject();
}

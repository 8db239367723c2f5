/*
 * Builds the badge screen and handles its taps, its music and the way out. The constructor lays
 * everything out with unlit badges and connects the handlers; creationComplete then starts the
 * music and lights the badges that are earned. The Facebook icon hands over to scoreShare, whose
 * loggedIn signal leads back here to the request for the profile. Both ways back go through
 * leaveForHome(), which shuts everything down before the view stack changes.
 */
#include "views/trophies.h"

#include "game/counters.h"
#include "game/sound_setting.h"
#include "game/total_points.h"
#include "runtime/context.h"
#include "runtime/json.h"
#include "runtime/settings/settings.h"
#include "runtime/social.h"
#include "runtime/stage.h"
#include "runtime/store/store.h"
#include "runtime/view_stack.h"
#include "ui/screens.h"
#include "views/MyCalloutShare.h"
#include "views/share_actions.h"

namespace {

constexpr int kMusicLoops = 20;
constexpr double kBadgeW = 128, kBadgeH = 150;
constexpr rt::Transition kSlideBack = rt::Transition::SlideRight;

}  // namespace

// Row i describes the badge at badges()[i]: layout(), setTrophies() and describeState() pair the
// two by index, so a change of order has to be made in both. The thresholds are exclusive, as the
// captions say: 65 wins leave the first badge unlit, the 66th lights it.
const std::array<trophies::BadgeRule, 5> trophies::kBadges = {{
    {progress::PlayCounter::Wins, 65, "winner", "winnerinactive", "More than 65 wins"},
    {progress::PlayCounter::Losses, 20, "loser", "loserinactive", "More than 20 losses"},
    {progress::PlayCounter::Touches, 2000, "toucher", "toucherinactive", "More than 2000 touches"},
    {progress::PlayCounter::SlowWins, 20, "slowest", "slowestinactive",
     "More than 20 wins over 100 s"},
    {progress::PlayCounter::FastWins, 6, "fastest", "fastestinactive",
     "More than 6 wins under 15 s"},
}};

trophies::trophies(rt::Context& c)
    : MenuScreen(c),
      winsBadge(std::make_shared<rt::Image>()),
      lossesBadge(std::make_shared<rt::Image>()),
      touchesBadge(std::make_shared<rt::Image>()),
      slowWinsBadge(std::make_shared<rt::Image>()),
      fastWinsBadge(std::make_shared<rt::Image>()),
      shareBtn(std::make_shared<rt::Image>("share")),
      zurueck(std::make_shared<rt::Image>("zurueck_btn")),
      myShare(std::make_shared<MyCalloutShare>(c)),
      scoreShare(c, [this] { return totals::totalPointsText(*ctx.store); }) {
    layout();
    creationComplete.add(scope, this, &trophies::erfolg);
    creationComplete.add(scope, this, &trophies::setTrophies);
    shareBtn->click.add(scope, this, &trophies::share_clickHandler);
    zurueck->click.add(scope, this, &trophies::backView);
    backKeyPressed.add(scope, this, &trophies::view1_backKeyPressedHandler);
    viewDeactivate.add(scope, this, &trophies::viewDeactivated);
    // Of the sequence's signals only loggedIn is followed: when the login is cancelled or a
    // request fails, this screen has nothing to undo.
    scoreShare.loggedIn.add(scope, this, &trophies::onFacebookLoggedIn);
}

// The callout layer holds an open callout too: close it so that it leaves with the screen.
trophies::~trophies() {
    myShare->close();
}

void trophies::layout() {
    const double w = ctx.stage->width(), h = ctx.stage->height();
    auto title = std::make_shared<rt::Image>("titleTrophies");
    title->x = (w - 320) / 2;
    title->y = 20;
    vgroup1->addChild(title);

    // Three badges in the first row, two in the second, each with what earns it underneath.
    const char* ids[] = {"img1", "img2", "img4", "img5", "img6"};
    const auto list = badges();
    // One column is a badge and a gap of 8, so 136.
    const double step = kBadgeW + 8;
    for (size_t i = 0; i < list.size(); ++i) {
        rt::Image& badge = *list[i];
        badge.id = ids[i];
        badge.setPicture(kBadges[i].unlit);
        badge.setSize(kBadgeW, kBadgeH);
        const bool firstRow = i < 3;
        // Centres the row; the 4 is half of the gap, as the last column's gap is not seen. At a
        // width of 480 the first row starts at 240 - 204 + 4 = 40, with badges at 40, 176 and 312
        // and 40 left at the right. The second starts at 240 - 136 + 4 = 108, with badges at 108
        // and 244.
        const double rowLeft = w / 2 - (firstRow ? 1.5 : 1.0) * step + 4;
        badge.x = rowLeft + (firstRow ? i : i - 3) * step;
        badge.y = firstRow ? 120 : 336;
        vgroup1->addChild(list[i]);

        auto caption = std::make_shared<rt::Label>(kBadges[i].caption);
        caption->fontSize = 14;
        caption->bold = true;
        caption->color = 0x5A3A1A;
        caption->align = rt::TextAlign::Center;
        caption->wrapWidth = step;
        // The caption is a whole column wide, 8 more than the badge, so it starts 4 further left
        // to stay centred under it.
        caption->x = badge.x - 4;
        caption->y = badge.y + kBadgeH + 6;
        caption->mouseEnabled = false;
        vgroup1->addChild(caption);
    }

    share::placeBottomButtons(*this, w, share::bottomBarTop(h), zurueck, shareBtn);
}

void trophies::erfolg() {
    if (progress::soundOn(*ctx.store)) sndChannel1 = ctx.sound->play(kMusic, kMusicLoops);
}

// Only ever lights: a badge whose counter has not passed its threshold keeps the unlit picture
// that layout() gave it.
void trophies::setTrophies() {
    const auto list = badges();
    for (size_t i = 0; i < list.size(); ++i)
        if (progress::counterAbove(*ctx.store, kBadges[i].counter, kBadges[i].threshold))
            list[i]->setPicture(kBadges[i].lit);
}

// --- share callout ----------------------------------------------------------------------------

void trophies::share_clickHandler() {
    myShare->openAbove(*shareBtn, *vgroup1);
    myShare->facebookIcon->click.add(scope, this, &trophies::fbShare);
    myShare->tweetIcon->click.add(scope, this, &trophies::twitterShare);
    myShare->emailIcon->click.add(scope, this, &trophies::emailShare);
}

// Without the social network the icon does nothing; a player already logged in has nothing to
// do here either.
void trophies::fbShare() {
    if (!share::socialSupported(ctx)) return;
    // isLoggedIn() is asked inside the callback because its answer counts only once the check of
    // the kept login is over. The callback may wait for that and captures this, so leaveForHome()
    // has to drop it through stopListeningToSocial().
    scoreShare.whenLoginKnown([this] {
        if (!ctx.social->isLoggedIn()) scoreShare.logIn();
    });
}

// The own profile, which the share sequence uploads when it comes.
void trophies::onFacebookLoggedIn() {
    scoreShare.askForMe();
}

void trophies::stopListeningToSocial() {
    scoreShare.stopListening();
}

void trophies::twitterShare() {
    share::showPromoTweet(ctx);
}

void trophies::emailShare() {
    share::showPromoMail(ctx);
}

// --- leaving ----------------------------------------------------------------------------------

void trophies::stopMusic() {
    // The channel is tested besides the setting: if the sound was off when erfolg() ran there is
    // none, even if the setting has been turned on since.
    if (progress::soundOn(*ctx.store) && sndChannel1) sndChannel1->stop();
}

void trophies::backView() {
    leaveForHome();
}

void trophies::view1_backKeyPressedHandler(rt::BackKeyEvent& e) {
    leaveForHome();
    // The stack's own back action would pop the new home screen again and uncover the old one.
    e.preventDefault();
}

// The music, the callout and the social handlers are ended first, while the screen is still on the
// stack. The pop has to come before the push, since popping afterwards would take off the new home
// screen and leave this one.
void trophies::leaveForHome() {
    stopMusic();
    myShare->close();
    stopListeningToSocial();
    ctx.views->popView(kSlideBack);
    screens::pushHome(*ctx.views);
}

// Closes the callout and nothing else, so a login under way is still followed while the screen is
// inactive. leaveForHome() and the destructor close it as well, so close() has to accept a callout
// that is already shut.
void trophies::viewDeactivated() {
    myShare->close();
}

// "lit" is read from the picture on show and not from the counters, so it tells what setTrophies()
// has done and is false for each badge until that has run. "music" is false both when no channel
// was made and when the channel has stopped.
void trophies::describeState(rt::JsonWriter& j) const {
    j.key("trophies").beginObject();
    j.key("badges").beginArray();
    const auto list = badges();
    for (size_t i = 0; i < list.size(); ++i)
        j.beginObject()
            .field("id", list[i]->id)
            .field("picture", list[i]->picture())
            .field("lit", list[i]->picture() == kBadges[i].lit)
            .endObject();
    j.endArray();
    j.field("music", sndChannel1 && sndChannel1->playing());
    j.field("shareOpen", myShare->isOpen());
    j.endObject();
}

// The end of a level: the stopwatch, the win with its writes and result panel, the loss, and the
// win and loss sounds.

#include <cmath>

#include "game/sound_setting.h"
#include "game/win_record.h"
#include "levels/LevelView.h"
#include "levels/level_assets.h"
#include "levels/physics_container.h"
#include "runtime/context.h"
#include "runtime/store/readings.h"

namespace kalvorin {

namespace {

// Result panel and label, relative to the screen's centre line and middle.
constexpr double kPanelLeft = 150;
// These offsets are subtracted, so larger values move an item further left or up.
constexpr double kPanelAbove = 100;
constexpr double kRecordLabelLeft = 90;
constexpr double kPlainLabelLeft = 100;
constexpr double kLabelAbove = 5;

// dx counts from the screen's centre line and dy from its middle; a positive dy lies lower on the
// screen.
struct StarPlace {
    double dx, dy;
};
// Indexed by star number minus one: the first star stands left of the centre line, the third right
// of it, and the second hangs a little higher than both.
constexpr StarPlace kStarPlaces[3] = {{-98, 175}, {-16, 139}, {53, 178}};

// Result buttons: the win's three above the panel, the loss's two.
constexpr double kWinButtonsAbove = 170;
constexpr double kForwardFromRight = 175;
constexpr double kBackLeft = 25;
constexpr double kRetryLeftOfCentre = 75;
constexpr double kLossButtonsAbove = 125;
constexpr double kLossBackLeftOfCentre = 145;
constexpr double kLossRetryRightOfCentre = 30;

std::string decimal(double n) {
    return rt::numberText(n);
}

}  // namespace

// The win is recorded before anything is drawn, because showResult needs what recordWin returns:
// whether this win set a record, and the text of the best time.
void LevelView::showWin(const progress::Win& win) {
    const progress::WinRecord written = progress::recordWin(*ctx.store, win);

    lamp->setPicture(level_assets::kLampSuccess);
    playWinSound();

    const rt::Size content = displayContentSize();
    worldUIContainer->addChild(containerEndResult);
    // The veil goes in before showResult adds the panel, stars and label, so these draw over it.
    // At a scroll offset of 40 its top is at y -40, the same shift the other result items get.
    containerEndResult->addChild(whiteVeil(0, -scrollOffset(), content.w, content.h));
    showResult(win, written);

    calloutB->removeFromParent();
    drop->removeFromParent();
    showWinButtons();
    if (baseBlockPicture) baseBlockPicture->stop();

    // Comes last because the overlay raises containerEndResult again; run before showResult, it
    // would end up beneath the panel.
    if (def_->finishOverlay) showFinishOverlay();
}

void LevelView::showResult(const progress::Win& win, const progress::WinRecord& written) {
    const double middle = SCREEN_HEIGHT / 2.0 - scrollOffset();

    resultText->id = "lbl1";
    resultText->x = SCREEN_HALF_WIDTH - (written.record ? kRecordLabelLeft : kPlainLabelLeft);
    resultText->y = middle - kLabelAbove;
    // A record and a plain win use two separate images; outcomePanel also serves the loss in
    // runLossBranch.
    std::shared_ptr<rt::Image> panel = written.record ? recordPanel : outcomePanel;
    panel->setPicture(written.record ? level_assets::kRecordPanel : level_assets::kWonPanel);
    panel->x = SCREEN_HALF_WIDTH - kPanelLeft;
    panel->y = middle - kPanelAbove;
    worldUIContainer->addChild(panel);

    // On a record the time just reached is itself the best, so both lines show the same number;
    // otherwise the best time is shown as recordWin returned it.
    const std::string recordText = written.record ? decimal(win.seconds) : written.bestTimeText;
    resultText->text = "Time: " + decimal(win.seconds) + "\nRecord: " + recordText +
                       "\nPoints: " + std::to_string(win.points);

    auto holder = std::make_shared<rt::Group>();
    starHolders.push_back(holder);
    worldUIContainer->addChild(holder);
    giveStars(*holder, win.stars);
    // Added after the panel and the stars, so the text is not covered by them.
    worldUIContainer->addChild(resultText);
}

// Star k takes place k - 1, so earned must lie between 0 and 3; 0 leaves the holder empty. With
// earned 2, the stars get x offsets -98 and -16 and the third place stays free.
void LevelView::giveStars(rt::Group& holder, int earned) {
    // The thresholds rise, so the stars earned are always the first ones.
    for (int k = 1; k <= earned; ++k) {
        auto star = std::make_shared<rt::Clip>(level_assets::kStarClip);
        star->x = SCREEN_HALF_WIDTH + kStarPlaces[k - 1].dx;
        star->y = SCREEN_HEIGHT / 2.0 + kStarPlaces[k - 1].dy - scrollOffset();
        star->play(*ctx.clock);
        holder.addChild(star);
    }
}

void LevelView::showWinButtons() {
    const double top = SCREEN_HEIGHT / 2.0 - kWinButtonsAbove - scrollOffset();
    // Twice the half width is the right edge of the screen, so this button starts 175 px in from
    // there, while the back button is measured from the left edge.
    auto forward = addResultButton(level_assets::kForwardButton,
                                   2.0 * SCREEN_HALF_WIDTH - kForwardFromRight, top);
    auto back = addResultButton(level_assets::kBackButton, kBackLeft, top);
    auto retry =
        addResultButton(level_assets::kRetryButton, SCREEN_HALF_WIDTH - kRetryLeftOfCentre, top);
    forward->click.add(scope, this, &LevelView::loadNextLevel);
    back->click.add(scope, this, &LevelView::loadMenu);
    retry->click.add(scope, this, &LevelView::loadAgain);
}

// Places only the buttons and writes the loss; the veil, the panel, the lamp and the sound come
// from runLossBranch.
void LevelView::lost() {
    // The model has dropped the world and stopped its clocks.
    if (baseBlockPicture) baseBlockPicture->stop();
    progress::recordLoss(*ctx.store);
    // From now on the lost level stays as it is when the application goes to the background.
    ctx.appDeactivate.remove(this, &LevelView::deactivateApp);

    const double top = SCREEN_HEIGHT / 2.0 - kLossButtonsAbove - scrollOffset();
    auto back =
        addResultButton(level_assets::kBackButton, SCREEN_HALF_WIDTH - kLossBackLeftOfCentre, top);
    auto retry = addResultButton(level_assets::kRetryButton,
                                 SCREEN_HALF_WIDTH + kLossRetryRightOfCentre, top);
    back->click.add(scope, this, &LevelView::loadMenu);
    retry->click.add(scope, this, &LevelView::loadAgain);
}

// The picture name doubles as the button's id. The button is kept in resultButtons as well as in
// the view, and is returned so that the caller can attach its click handler.
std::shared_ptr<rt::Image> LevelView::addResultButton(const char* picture, double bx, double by) {
    auto button = std::make_shared<rt::Image>(picture);
    button->id = picture;
    button->x = bx;
    button->y = by;
    addChild(button);
    resultButtons.push_back(button);
    return button;
}

std::shared_ptr<rt::Shape> LevelView::whiteVeil(double vx, double vy, double w, double h) const {
    auto veil = std::make_shared<rt::Shape>();
    veil->beginFill(0xFFFFFF, 0.8);
    veil->drawRect(vx, vy, w, h);
    veil->endFill();
    return veil;
}

// With the sound switched off it returns before touching sndChannel, so whatever plays there is
// left running. The win's own channel is kept in sndChannel3, the loss's in sndChannel2.
void LevelView::playWinSound() {
    if (!progress::soundOn(*ctx.store)) return;
    if (sndChannel) sndChannel->stop();
    sndChannel3 = ctx.sound->play(level_assets::kWinSound, 1);
}

void LevelView::playLossSound() {
    if (!progress::soundOn(*ctx.store)) return;
    if (sndChannel) sndChannel->stop();
    sndChannel2 = ctx.sound->play(level_assets::kLossSound, 1);
}

}  // namespace kalvorin

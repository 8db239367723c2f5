// The end of a level: the stopwatch, the win with its writes and result panel, the loss, and the
// win and loss sounds.

#include <cmath>

#include "app/progress_keys.h"
#include "levels/LevelView.h"
#include "levels/level_assets.h"
#include "levels/level_rules.h"
#include "levels/physics_container.h"
#include "runtime/context.h"
#include "runtime/platform.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"

namespace kalvorin {

namespace {

constexpr double kSlowWin = 100;  // seconds: more counts "slowest"
constexpr double kFastWin = 15;   // seconds: less counts "fastest"

// Result panel and label, relative to the screen's centre line and middle.
constexpr double kPanelLeft = 150;
constexpr double kPanelAbove = 100;
constexpr double kRecordLabelLeft = 90;
constexpr double kPlainLabelLeft = 100;
constexpr double kLabelAbove = 5;

struct StarPlace {
    double dx, dy;
};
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

// A stored value as it is written: a number in plain decimal, a text unchanged.
std::string storedForm(const rt::StoredValue& v) {
    if (v.isNumber()) return decimal(v.number());
    if (v.isText()) return v.text();
    return {};
}

}  // namespace

void LevelView::stoppuhrfunction() {
    zeit += 1;
}

void LevelView::geschafft_clickHandler() {
    // Only a standing level can be won; every way out stops the countdown before it tears down.
    if (!_world) return;
    rt::Store& store = *ctx.store;
    const int n = def_->levelNumber;
    // The win's writes reach the file together or not at all: a kill between them would leave
    // the level won without its time, points or stars, and the next tile locked.
    const rt::Store::Batch oneWin(store);

    store.set(progress::lvl(n), 1);
    img1->setPicture(level_assets::kLampSuccess);
    successTimer.stop();
    progress::countUp(store, progress::kWinner);
    if (zeit > kSlowWin) progress::countUp(store, progress::kSlowest);
    if (zeit < kFastWin) progress::countUp(store, progress::kFastest);
    gewonnen();

    const rt::Size content = displayContentSize();
    worldUIContainer->addChild(containerEndResult);
    containerEndResult->addChild(whiteVeil(0, -scrollOffset(), content.w, content.h));
    stoppuhr.stop();

    // A time that does not parse is never beaten; an equal time is no record.
    const rt::StoredValue bestTime = store.get(progress::pointslvl(n));
    const bool record = bestTime.isNone() || rt::parseInteger(bestTime) > zeit;
    showResult(record);

    calloutB->removeFromParent();
    drop->removeFromParent();
    showWinButtons();
    if (_smallbox10) _smallbox10->stop();
    ctx.clock->frame.remove(this, &LevelView::update);
    destroyAllBodies();
    dropWorld();

    if (def_->finishOverlay) showFinishOverlay();
}

void LevelView::showResult(bool record) {
    rt::Store& store = *ctx.store;
    const int n = def_->levelNumber;
    const double middle = SCREEN_HEIGHT / 2.0 - scrollOffset();

    lbl1->id = "lbl1";
    lbl1->x = SCREEN_HALF_WIDTH - (record ? kRecordLabelLeft : kPlainLabelLeft);
    lbl1->y = middle - kLabelAbove;
    std::shared_ptr<rt::Image> panel = record ? img3 : img2;
    panel->setPicture(record ? level_assets::kRecordPanel : level_assets::kWonPanel);
    panel->x = SCREEN_HALF_WIDTH - kPanelLeft;
    panel->y = middle - kPanelAbove;
    worldUIContainer->addChild(panel);

    const int points = pointsFor(def_->scoreConstant, static_cast<int>(zeit), rt::randomUnit());
    std::string recordText;
    if (record) {
        // A best that is not set counts as 0, and so does one that is no number at all: writing
        // it back as not-a-number would lose the best for good.
        const rt::StoredValue stored = store.get(progress::punkteFuerLevel(n));
        double best = rt::isSet(stored) ? rt::parseInteger(stored) : 0;
        if (std::isnan(best)) best = 0;
        store.set(progress::punkteFuerLevel(n), points > best ? double(points) : best);
        recordText = decimal(zeit);
    } else {
        recordText = storedForm(store.get(progress::pointslvl(n)));
    }
    lbl1->text = "Time: " + decimal(zeit) + "\nRecord: " + recordText +
                 "\nPoints: " + std::to_string(points);

    auto holder = std::make_shared<rt::Group>();
    starHolders.push_back(holder);
    worldUIContainer->addChild(holder);
    giveStars(*holder, points);
    worldUIContainer->addChild(lbl1);

    if (record) store.set(progress::pointslvl(n), zeit);
}

void LevelView::giveStars(rt::Group& holder, int points) {
    rt::Store& store = *ctx.store;
    const std::string key = progress::punktelvl(def_->levelNumber);
    // The thresholds rise, so the stars earned are always the first ones.
    const int earned = starsFor(*def_, points);
    for (int k = 1; k <= earned; ++k) {
        auto star = std::make_shared<rt::Clip>(level_assets::kStarClip);
        star->x = SCREEN_HALF_WIDTH + kStarPlaces[k - 1].dx;
        star->y = SCREEN_HEIGHT / 2.0 + kStarPlaces[k - 1].dy - scrollOffset();
        star->play(*ctx.clock);
        holder.addChild(star);
        // Read again each time: the stored stars end as the larger of stored and earned.
        const rt::StoredValue stored = store.get(key);
        if (!rt::isSet(stored) || rt::lessThan(stored, k + 1)) store.set(key, k);
    }
}

void LevelView::showWinButtons() {
    const double top = SCREEN_HEIGHT / 2.0 - kWinButtonsAbove - scrollOffset();
    auto forward = addResultButton(level_assets::kForwardButton,
                                   2.0 * SCREEN_HALF_WIDTH - kForwardFromRight, top);
    auto back = addResultButton(level_assets::kBackButton, kBackLeft, top);
    auto retry =
        addResultButton(level_assets::kRetryButton, SCREEN_HALF_WIDTH - kRetryLeftOfCentre, top);
    forward->click.add(scope, this, &LevelView::loadNextLevel);
    back->click.add(scope, this, &LevelView::loadMenu);
    retry->click.add(scope, this, &LevelView::loadAgain);
}

void LevelView::lost() {
    if (_smallbox10) _smallbox10->stop();
    destroyAllBodies();
    dropWorld();
    successTimer.tick.remove(this, &LevelView::geschafft_clickHandler);
    successTimer.stop();
    lostTimer.tick.remove(this, &LevelView::lost);
    lostTimer.stop();
    stoppuhr.stop();
    progress::countUp(*ctx.store, progress::kLoser);
    // From now on the lost level stays as it is when the application goes to the background.
    ctx.appDeactivate.remove(this, &LevelView::deactivateApp);
    ctx.appActivate.remove(this, &LevelView::activateApp);

    const double top = SCREEN_HEIGHT / 2.0 - kLossButtonsAbove - scrollOffset();
    auto back =
        addResultButton(level_assets::kBackButton, SCREEN_HALF_WIDTH - kLossBackLeftOfCentre, top);
    auto retry = addResultButton(level_assets::kRetryButton,
                                 SCREEN_HALF_WIDTH + kLossRetryRightOfCentre, top);
    back->click.add(scope, this, &LevelView::loadMenu);
    retry->click.add(scope, this, &LevelView::loadAgain);
}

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

void LevelView::gewonnen() {
    if (!progress::soundOn(*ctx.store)) return;
    if (sndChannel) sndChannel->stop();
    sndChannel3 = ctx.sound->play(level_assets::kWinSound, 1);
}

void LevelView::looseSound() {
    if (!progress::soundOn(*ctx.store)) return;
    if (sndChannel) sndChannel->stop();
    sndChannel2 = ctx.sound->play(level_assets::kLossSound, 1);
}

void LevelView::destroyAllBodies() {
    if (_world) worldUIContainer->destroyAllBodies();
}

void LevelView::dropWorld() {
    _world = nullptr;
    _groundBody = nullptr;
    box10 = box12 = box13 = drehCircle = nullptr;
    prismaticJoint = nullptr;
}

}  // namespace kalvorin

// The drop button and what the tower watch shows: the loss panel and the lamp of the running win
// countdown.

#include "levels/LevelView.h"
#include "levels/level_assets.h"
#include "levels/physics_container.h"
#include "runtime/context.h"

namespace kalvorin {

namespace {
// The loss veil reaches this far below the bottom of the screen.
constexpr double kLossVeilExtra = 50;
// The loss panel's offset left of the screen's centre line.
constexpr double kLossPanelLeft = 144;
}  // namespace

void LevelView::removeJoint() {
    // The controls of a torn-down level do nothing.
    if (tornDown_) return;
    model_.removeJoint();
}

void LevelView::showCountdown() {
    lamp->setPicture(level_assets::kLampRunning);
}

void LevelView::runLossBranch() {
    lamp->setPicture(level_assets::kLampFail);

    worldUIContainer->addChild(containerEndResult);
    containerEndResult->addChild(
        whiteVeil(-x, -scrollOffset(), 2.0 * SCREEN_HALF_WIDTH, SCREEN_HEIGHT + kLossVeilExtra));

    outcomePanel->setPicture(level_assets::kLostPanel);
    outcomePanel->x = SCREEN_HALF_WIDTH - kLossPanelLeft;
    outcomePanel->y = SCREEN_HEIGHT / 2.0 - scrollOffset();
    worldUIContainer->addChild(outcomePanel);

    calloutB->visible = false;
    playLossSound();
    drop->removeFromParent();
}

}  // namespace kalvorin

// The drop button and what the tower watch shows: the next piece hung after a drop, the camera
// drift, the loss panel and the lamp of the running win countdown.

#include "levels/LevelView.h"
#include "levels/level_assets.h"
#include "levels/physics_container.h"
#include "runtime/context.h"

namespace kalvorin {

namespace {
// The camera drift stops while the play area is shrunk.
constexpr double kDriftMinimumScale = 0.8;
// The loss veil reaches this far below the bottom of the screen.
constexpr double kLossVeilExtra = 50;
// The loss panel's offset left of the screen's centre line.
constexpr double kLossPanelLeft = 144;
}  // namespace

void LevelView::removeJoint() {
    // The controls of a torn-down level do nothing.
    if (tornDown_) return;
    if (const std::optional<PieceKind> next = model_.removeJoint()) addPiece(*next);
}

void LevelView::checkCleanFloor() {
    if (!hasWorld() || !model_.box10) return;
    const TowerState tower = model_.checkCleanFloor();
    if (tower == TowerState::Fallen) runLossBranch();

    if (model_.drifting() && worldUIContainer->scaleX > kDriftMinimumScale)
        y += model_.driftSpeed();

    if (tower == TowerState::Complete) {
        img1->setPicture(level_assets::kLampRunning);
    }
}

void LevelView::runLossBranch() {
    img1->setPicture(level_assets::kLampFail);

    worldUIContainer->addChild(containerEndResult);
    containerEndResult->addChild(
        whiteVeil(-x, -scrollOffset(), 2.0 * SCREEN_HALF_WIDTH, SCREEN_HEIGHT + kLossVeilExtra));

    img2->setPicture(level_assets::kLostPanel);
    img2->x = SCREEN_HALF_WIDTH - kLossPanelLeft;
    img2->y = SCREEN_HEIGHT / 2.0 - scrollOffset();
    worldUIContainer->addChild(img2);

    calloutB->visible = false;
    // The frame under way still finishes; no later frame runs.
    ctx.clock->frame.remove(this, &LevelView::update);
    looseSound();
    drop->removeFromParent();
}

}  // namespace kalvorin

// The drop and the tower watch: releasing the hanging piece, the loss line, the freeze rule, the
// camera drift and the start of the win countdown.

#include "levels/LevelView.h"
#include "levels/level_assets.h"
#include "levels/level_rules.h"
#include "levels/physics_container.h"
#include "levels/tower_watch.h"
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
    if (model_.prismaticJoint) {
        world()->DestroyJoint(model_.prismaticJoint);
        model_.prismaticJoint = nullptr;
    }
    dropClickCounter += 1;
    const int k = static_cast<int>(dropClickCounter);
    if (world() && k >= 1 && k <= def_->dropsRequired - 1) addPiece(def_->pieceSequence[k - 1]);
}

void LevelView::checkCleanFloor() {
    if (!world() || !model_.box10) return;
    const TowerState tower = watchTower(*world(), *model_.box10, model_.drehCircle, *def_,
                                        static_cast<int>(dropClickCounter));
    if (tower == TowerState::Fallen) runLossBranch();

    if (dropClickCounter >= 2 && worldUIContainer->scaleX > kDriftMinimumScale)
        y += driftSpeedAt(*def_, static_cast<int>(dropClickCounter));

    if (tower == TowerState::Complete) {
        img1->setPicture(level_assets::kLampRunning);
        successTimer.tick.add(scope, this, &LevelView::geschafft_clickHandler);
        successTimer.start();
    }
}

void LevelView::runLossBranch() {
    successTimer.stop();
    img1->setPicture(level_assets::kLampFail);

    worldUIContainer->addChild(containerEndResult);
    containerEndResult->addChild(
        whiteVeil(-x, -scrollOffset(), 2.0 * SCREEN_HALF_WIDTH, SCREEN_HEIGHT + kLossVeilExtra));

    img2->setPicture(level_assets::kLostPanel);
    img2->x = SCREEN_HALF_WIDTH - kLossPanelLeft;
    img2->y = SCREEN_HEIGHT / 2.0 - scrollOffset();
    worldUIContainer->addChild(img2);

    calloutB->visible = false;
    lostTimer.tick.add(scope, this, &LevelView::lost);
    lostTimer.start();
    // The frame under way still finishes; no later frame runs.
    ctx.clock->frame.remove(this, &LevelView::update);
    looseSound();
    drop->removeFromParent();
}

}  // namespace kalvorin

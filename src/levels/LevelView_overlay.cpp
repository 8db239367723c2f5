// Pictures laid over the level on a white veil with one button: level 1's instruction pages at
// the start, and the finish picture over the last level's result panel.

#include "levels/LevelView.h"
#include "levels/level_assets.h"
#include "levels/physics_container.h"

namespace kalvorin {

namespace {
constexpr double kPictureLeft = 150;
constexpr double kPictureAbove = 230;
constexpr double kButtonRight = 240;
constexpr double kButtonBelow = 440;
// The instruction veil starts a little above the screen.
constexpr double kInstructionVeilTop = -20;
}  // namespace

void LevelView::placeOverlay(const std::string& picture, const char* button) {
    instructionPicture->setPicture(picture);
    instructionPicture->x = SCREEN_HALF_WIDTH - kPictureLeft;
    instructionPicture->y = SCREEN_HEIGHT / 2.0 - kPictureAbove - scrollOffset();
    addChild(instructionPicture);
    instructionButton->setPicture(button);
    instructionButton->x = instructionPicture->x + kButtonRight;
    instructionButton->y = instructionPicture->y + kButtonBelow;
    addChild(instructionButton);
}

void LevelView::showInstructionPages() {
    const rt::Size content = displayContentSize();
    squareInstr->clear();
    squareInstr->beginFill(0xFFFFFF, 0.8);
    squareInstr->drawRect(0, kInstructionVeilTop, content.w, content.h);
    squareInstr->endFill();
    squareInstr->x = squareInstr->y = 0;
    worldUIContainer->addChild(containerEndResult);
    containerEndResult->addChild(squareInstr);

    placeOverlay(def_->instructionPages->first, level_assets::kForwardButton);
    calloutB->visible = false;
    drop->visible = false;
    instructionButton->click.add(scope, this, &LevelView::nextInstruction);
}

void LevelView::nextInstruction() {
    instructionPicture->setPicture(def_->instructionPages->second);
    instructionButton->click.remove(this, &LevelView::nextInstruction);
    instructionButton->setPicture(level_assets::kCloseButton);
    // Registered during this tap, so only the next tap closes.
    instructionButton->click.add(scope, this, &LevelView::closeInstruction);
}

void LevelView::showFinishOverlay() {
    const rt::Size content = displayContentSize();
    squareInstr->clear();
    squareInstr->beginFill(0xFFFFFF, 0.8);
    squareInstr->drawRect(0, -scrollOffset(), content.w, content.h);
    squareInstr->endFill();
    // Raised above the result panel, its stars and its label; the win veil stays beneath.
    worldUIContainer->addChild(containerEndResult);
    containerEndResult->addChild(squareInstr);

    placeOverlay(def_->finishOverlay->picture, level_assets::kCloseButton);
    instructionButton->click.add(scope, this, &LevelView::closeInstruction);
}

void LevelView::closeInstruction() {
    instructionButton->click.remove(this, &LevelView::closeInstruction);
    containerEndResult->removeChild(squareInstr.get());
    instructionPicture->removeFromParent();
    instructionButton->removeFromParent();
    // After the instruction pages the two buttons come back; after a win they are gone from the
    // view, so showing them changes nothing.
    calloutB->visible = true;
    drop->visible = true;
}

}  // namespace kalvorin

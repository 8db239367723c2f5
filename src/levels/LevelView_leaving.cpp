// Leaving a level: the level music, the result buttons, the settings callout, the back key and
// the application going to the background. Every way out first stops the level; all but the
// back key then tear it down. Each step acts only on what is still there, so a way out that runs
// after an earlier teardown only navigates.

#include "game/sound_setting.h"
#include "levels/LevelView.h"
#include "levels/base_block_clip.h"
#include "levels/level_assets.h"
#include "levels/physics_container.h"
#include "runtime/context.h"
#include "runtime/view_stack.h"
#include "ui/MyCallout.h"
#include "ui/screens.h"
#include "ui/settings_choice.h"

namespace kalvorin {

namespace {
// How the level slides away when a way out replaces it.
constexpr rt::Transition kSlideEffect = rt::Transition::SlideLeft;
constexpr int kMusicLoops = 20;
}  // namespace

void LevelView::erfolg() {
    startMusic();
}

void LevelView::startMusic() {
    if (!progress::soundOn(*ctx.store)) return;
    sndChannel = ctx.sound->play(level_assets::kLevelMusic, kMusicLoops);
}

void LevelView::stopLevel(bool stopLossDelay) {
    if (progress::soundOn(*ctx.store) && sndChannel) sndChannel->stop();
    if (baseBlockPicture) baseBlockPicture->stop();
    myCallout->close();
    model_.stopTimers(stopLossDelay);
    ctx.appDeactivate.remove(this, &LevelView::deactivateApp);
    ctx.clock->frame.remove(this, &LevelView::update);
}

void LevelView::tearDown() {
    if (baseBlockPicture) {
        baseBlockLayer->removeChild(baseBlockPicture.get());
        baseBlockPicture.reset();
    }
    containerbg->removeAllChildren();
    if (worldUIContainer) {
        worldUIContainer->removeChild(containerbg.get());
        worldUIContainer->removeAllChildren();
        removeChild(worldUIContainer.get());
    }
    // The world, its remaining bodies and joints go with the play area.
    model_.dropWorld();
    worldUIContainer.reset();
    tornDown_ = true;
}

void LevelView::navigateAway(const NextLevel& where) {
    ctx.views->popView(kSlideEffect);
    if (const int* level = std::get_if<int>(&where))
        screens::pushLevel(*ctx.views, *level);
    else
        screens::pushGrid(*ctx.views);
}

void LevelView::loadNextLevel() {
    stopLevel(true);
    tearDown();
    navigateAway(def_->nextLevel);
}

void LevelView::loadMenu() {
    stopLevel(true);
    tearDown();
    navigateAway(LevelGrid{});
}

void LevelView::loadAgain() {
    stopLevel(true);
    tearDown();
    navigateAway(def_->levelNumber);
}

void LevelView::openSettings() {
    if (tornDown_) return;
    // Not modal: the level goes on while the callout is open.
    myCallout->openAbove(*calloutB, *worldUIContainer);
}

void LevelView::settingsChosen(SettingsChoice choice) {
    followSettingsChoice(
        choice, [this] { startMusic(); }, sndChannel, [this] { backView(); });
}

void LevelView::backView() {
    stopLevel(true);
    tearDown();
}

void LevelView::onBackKey(rt::BackKeyEvent&) {
    // A fall detected just before still completes: the loss delay runs on.
    stopLevel(false);
}

void LevelView::deactivateApp() {
    stopLevel(true);
    tearDown();
}

}  // namespace kalvorin

// The level screen's set-up, frame loop and state report.

#include "levels/LevelView.h"

#include <cmath>
#include <stdexcept>

#include "levels/base_block_clip.h"
#include "levels/defs/level_rules.h"
#include "levels/defs/level_table.h"
#include "levels/impact_sounds.h"
#include "levels/level_assets.h"
#include "levels/physics_container.h"
#include "runtime/context.h"
#include "runtime/device.h"
#include "runtime/json.h"
#include "runtime/platform.h"
#include "runtime/stage.h"
#include "ui/MyCallout.h"
#include "ui/screens.h"

namespace kalvorin {

namespace {

// The ground tiles hang from 10 px below the bottom of the screen.
constexpr double kGroundTileDrop = 10;
// The black backdrop reaches far above the screen, for what the camera drift brings into view.
constexpr double kBackdropTop = -3500;
constexpr double kBackdropHeight = 8000;
// The status lamp's offset from the base block's centre.
constexpr double kLampOffsetX = -25;
constexpr double kLampOffsetY = -6;
// The pinned buttons' distance from the screen's top and sides.
constexpr double kButtonTop = 15;
constexpr double kButtonSide = 30;

}  // namespace

LevelView::LevelView(rt::Context& context)
    : rt::View(context), model_(*context.clock, rt::randomUnit) {
    backgroundColor = 0x000000;

    // The layout: the play area fills the view; the two buttons lie above it.
    worldUIContainer = std::make_shared<PhysicsContainer>();
    addChild(worldUIContainer);
    calloutB = std::make_shared<rt::Image>(level_assets::kSettingsButton);
    calloutB->id = "calloutB";
    addChild(calloutB);
    drop = std::make_shared<rt::Image>(level_assets::kDropButton);
    drop->id = "drop";
    addChild(drop);
    calloutB->click.add(scope, this, &LevelView::openSettings);
    pinButtons();

    myCallout = std::make_shared<MyCallout>(ctx);
    myCallout->chosen.add(scope, this, &LevelView::settingsChosen);
    impactSounds = std::make_unique<ImpactSounds>(ctx);
    model_.won.add(scope, this, &LevelView::showWin);
    model_.lost.add(scope, this, &LevelView::lost);
    model_.pieceHung.add(scope, this, &LevelView::showHungPiece);
    model_.towerFell.add(scope, this, &LevelView::runLossBranch);
    model_.countdownRunning.add(scope, this, &LevelView::showCountdown);
    // The result text stands on the light card of the result panels.
    resultText->font = rt::FontRole::Display;
    resultText->fontSize = 24;
    resultText->bold = true;
    resultText->color = 0x7A4215;
    instructionPicture->id = "img11";
    instructionButton->id = "img22";

    preinitialize.add(scope, this, &LevelView::preinit);
    viewActivate.add(scope, rt::HandlerKey::token(this), [this] {
        // A level screen is never resumed: a second activation (a view popped from above it)
        // must not build a second world into the same containers.
        if (setUp_) return;
        setUp_ = true;
        onAddedToStage();
        controllHomeButton_creationCompleteHandler();
    });
    backKeyPressed.add(scope, this, &LevelView::onBackKey);
}

LevelView::~LevelView() {
    // The win and loss sounds play to their end even when the player leaves at once.
    if (ctx.sound) {
        ctx.sound->keepToEnd(std::move(sndChannel2));
        ctx.sound->keepToEnd(std::move(sndChannel3));
    }
    // The world goes with the model, which is declared after the listener the world calls.
    if (worldUIContainer) removeChild(worldUIContainer.get());
    worldUIContainer.reset();
}

void LevelView::preinit() {
    SCREEN_HALF_WIDTH = ctx.stage->width() / 2;
    SCREEN_HEIGHT = ctx.stage->height();
    def_ = &LevelTable::instance().row(screens::levelOf(data));
    curDensity = ctx.device->runtimeDpi;
    appDPI = ctx.device->applicationDpi;
    curScaleFactor = scaleFactorFor(curDensity, appDPI, ctx.device->screenDpi);
    model_.setLevel(*def_, {SCREEN_HALF_WIDTH, SCREEN_HEIGHT, curScaleFactor,
                            sliderMotorForceFor(ctx.device->screenDpi)});
    layScenery();
    placeBaseBlock();
}

// The backdrop and the ground tiles depend on nothing but the screen, so they are laid before the
// view slides in: the level enters with its sky and ground instead of a black panel, while its
// world, stopwatch and music still start at activation.
void LevelView::layScenery() {
    auto backdrop = std::make_shared<rt::Shape>();
    backdrop->beginFill(0x000000, 1);
    backdrop->drawRect(0, kBackdropTop, displayContentSize().w, kBackdropHeight);
    backdrop->endFill();
    containerbg->addChild(backdrop);

    auto firstTile = std::make_shared<rt::Clip>(level_assets::kGroundTileClip);
    const double tileWidth = firstTile->width();
    const int tiles = groundTileCountFor(SCREEN_HALF_WIDTH, tileWidth);
    double tileX = 0;
    for (int i = 0; i < tiles; ++i) {
        auto tile = i == 0 ? firstTile : std::make_shared<rt::Clip>(level_assets::kGroundTileClip);
        tile->x = tileX;
        tile->y = SCREEN_HEIGHT + kGroundTileDrop;
        containerbg->addChild(tile);
        tileX += tile->width();
    }

    worldUIContainer->addChild(containerbg);
}

// The golden base block stands on the ground while the view slides in, so the level enters whole.
// Its body is made at activation with the world; its timeline waits for it too, so the block's
// animation runs in step with the play as it always has.
void LevelView::placeBaseBlock() {
    baseBlockPicture = std::make_shared<BaseBlockClip>(*ctx.stage, *ctx.clock);
    baseBlockPicture->stop();
    baseBlockPicture->id = "baseBlock";
    baseBlockPicture->scaleX = baseBlockPicture->scaleY = curScaleFactor;
    const rt::Point centre = model_.baseBlockCentre();
    baseBlockPicture->x = centre.x;
    baseBlockPicture->y = centre.y;
    baseBlockLayer->addChild(baseBlockPicture);
    worldUIContainer->addChild(baseBlockLayer);
}

void LevelView::init() {
    ctx.clock->frame.add(scope, this, &LevelView::update);
}

void LevelView::onAddedToStage() {
    init();
    model_.setContactListener(impactSounds.get());
    worldUIContainer->addChild(container);
    lamp->setPicture(level_assets::kLampFail);
    baseBlockPicture->play(*ctx.clock);
    erfolg();
    model_.startStopwatch();

    // The scenery was laid at pre-initialisation; here it takes its place above the pieces'
    // container, as the set-up has always stacked them.
    worldUIContainer->addChild(containerbg);

    const double s = curScaleFactor;
    model_.build();

    if (def_->rotor) {
        rotorPicture = std::make_shared<rt::Clip>(def_->rotor->picture);
        rotorPicture->scaleX = rotorPicture->scaleY = s;
        rotorPicture->x = model_.rotorCentre().x;
        rotorPicture->y = model_.rotorCentre().y;
        container->addChild(rotorPicture);
    }

    baseBlockPicture->x = model_.baseBlockCentre().x;
    baseBlockPicture->y = model_.baseBlockCentre().y;
    worldUIContainer->addChild(baseBlockLayer);
    baseBlockLayer->addChild(baseBlockPicture);
    model_.hangFirstPiece();

    lamp->x = baseBlockPicture->x + kLampOffsetX;
    lamp->y = baseBlockPicture->y + kLampOffsetY;
    worldUIContainer->addChild(lamp);

    if (def_->instructionPages) showInstructionPages();
}

void LevelView::controllHomeButton_creationCompleteHandler() {
    ctx.appDeactivate.add(scope, this, &LevelView::deactivateApp);
}

void LevelView::update() {
    if (!model_.stepping()) return;
    // The rotor's picture shows where the rotor was before this frame's steps.
    if (rotorPicture) {
        model_.forEachBody([this](const BodyReading& body) {
            if (!body.isRotor) return;
            rotorPicture->x = body.x;
            rotorPicture->rotation = body.angleDegrees;
            rotorPicture->y = body.y;
        });
    }
    model_.frame(worldUIContainer->scaleX);
    y = model_.scrollOffset();
    pinButtons();
    followBodies();
}

void LevelView::pinButtons() {
    calloutB->x = kButtonSide;
    calloutB->y = kButtonTop - scrollOffset();
    drop->y = kButtonTop - scrollOffset();
    drop->x = ctx.stage->width() - kButtonSide - drop->width();
}

rt::Size LevelView::displayContentSize() const {
    const rt::Rect content = ctx.stage->root().contentBounds();
    return {std::max<double>(ctx.stage->width(), content.w),
            std::max<double>(ctx.stage->height(), content.h)};
}

void LevelView::describeState(rt::JsonWriter& json) const {
    json.key("level").beginObject();
    json.field("number", def_ ? def_->levelNumber : 0);
    const LevelReading level = model_.reading();
    json.field("drops", level.drops);
    json.field("stopwatch", level.seconds);
    json.field("scroll", level.scrollOffset);
    json.field("hanging", level.hanging);
    json.field("lamp", lamp->picture());
    // The panel shown over the play area (loss, plain win or record win) and the result text.
    const rt::Image* panel = recordPanel->parent()    ? recordPanel.get()
                             : outcomePanel->parent() ? outcomePanel.get()
                                                      : nullptr;
    json.field("panel", panel ? panel->picture() : std::string());
    json.field("result", resultText->parent() ? resultText->text : std::string());
    json.key("bodies").beginArray();
    model_.forEachBody([&json](const BodyReading& body) {
        json.beginObject()
            .field("kind", body.tag ? body.tag->kind : std::string("?"))
            .field("x", body.x)
            .field("y", body.y)
            .field("angle", body.angleDegrees)
            .field("static", body.isStatic)
            .field("awake", body.awake)
            .endObject();
    });
    json.endArray();
    json.endObject();
}

}  // namespace kalvorin

#pragma once
// The level screen: it steps its level model (level_model.h: the world, the slider, the tower
// watch, the stopwatch and the countdowns) once a frame and shows it: the pictures that follow
// the bodies, the panels, the buttons, the sounds, the ways out, and the one call that records a
// win. It plays whatever row of the level table it was pushed for (the push's data is the level
// number) and is never resumed: every visit builds a new LevelView.
//
// Its parts live in files by role: set-up and frame loop (LevelView.cpp), the pieces' pictures
// (LevelView_pieces.cpp), the drop button and what the tower watch shows (LevelView_tower.cpp),
// win and loss shown (LevelView_outcome.cpp), leaving (LevelView_leaving.cpp), and instruction
// pages and the finish overlay (LevelView_overlay.cpp).
//
// Ownership: the view owns its containers, pictures, timers, sound channels, contact listener and
// every handler it registers (its Scope). Its level model owns the world, the bodies' tags and
// every pointer to a body or joint; they are cleared when the world goes (dropWorld), so a
// handler that runs later finds nothing and does nothing. The view finds a body's picture by the
// body's tag.

#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "game/win_record.h"
#include "levels/base_block_clip.h"
#include "levels/body_tag.h"
#include "levels/defs/level_definition.h"
#include "levels/level_geometry.h"
#include "levels/level_model.h"
#include "runtime/assets.h"
#include "runtime/clock.h"
#include "runtime/display.h"
#include "runtime/sound.h"
#include "runtime/static_layer.h"
#include "runtime/view.h"
#include "ui/screens.h"

class MyCallout;
enum class SettingsChoice;

namespace kalvorin {

class PhysicsContainer;
class ImpactSounds;
struct PieceShape;

class LevelView : public rt::View {
  public:
    explicit LevelView(rt::Context& ctx);
    ~LevelView() override;

    std::string viewName() const override { return screens::kLevel; }
    void describeState(rt::JsonWriter& json) const override;

    // The row being played (set by preinit from the push's level number).
    const LevelDefinition& definition() const { return *def_; }

    // ---- Set-up and frame loop ----
    void preinit();
    void layScenery();
    void placeBaseBlock();
    void onAddedToStage();
    void controllHomeButton_creationCompleteHandler();
    void init();
    void update();

    // ---- Pieces ----
    // The pictures of a piece the model has just hung, put over everything in the play area.
    void showHungPiece(const std::vector<HungPart>& parts);
    // The picture that follows a body; null for a body drawn by no picture of its own.
    rt::DisplayPtr pictureOf(const b2Body* body) const;

    // ---- Drop and tower watch ----
    void removeJoint();
    // What the model's tower watch tells: the lamp of the running countdown, the loss panel.
    void showCountdown();
    void runLossBranch();

    // ---- Win and loss ----
    // The model's outcome: the win recorded and shown, the loss counted and shown.
    void showWin(const progress::Win& win);
    void lost();
    void playWinSound();
    void playLossSound();

    // ---- Leaving ----
    void erfolg();
    void loadNextLevel();
    void loadMenu();
    void loadAgain();
    void openSettings();
    void settingsChosen(SettingsChoice choice);
    void backView();
    void onBackKey(rt::BackKeyEvent& event);
    void deactivateApp();

    // ---- Instruction pages and finish overlay ----
    void showInstructionPages();
    void nextInstruction();
    void showFinishOverlay();
    void closeInstruction();

    // ---- Fields the level's parts share ----
    int SCREEN_HALF_WIDTH = 0;
    int SCREEN_HEIGHT = 0;

    // The play area: the pictures that follow the model's bodies, and the panels over them.
    std::shared_ptr<PhysicsContainer> worldUIContainer;
    std::unique_ptr<ImpactSounds> impactSounds;
    double curDensity = 0;
    double appDPI = 0;
    double curScaleFactor = 1;

    std::shared_ptr<BaseBlockClip> baseBlockPicture;
    std::shared_ptr<rt::Clip> rotorPicture;

    std::shared_ptr<rt::Group> container = std::make_shared<rt::Group>();
    std::shared_ptr<rt::Group> baseBlockLayer = std::make_shared<rt::Group>();
    // The backdrop and the ground tiles: still art, prepared once as one image.
    std::shared_ptr<rt::StaticLayer> containerbg = std::make_shared<rt::StaticLayer>();
    std::shared_ptr<rt::Group> containerEndResult = std::make_shared<rt::Group>();

    std::shared_ptr<rt::Image> lamp = std::make_shared<rt::Image>();  // status lamp
    std::shared_ptr<rt::Image> outcomePanel =
        std::make_shared<rt::Image>();  // loss and plain-win panel
    std::shared_ptr<rt::Image> recordPanel = std::make_shared<rt::Image>();  // record-win panel
    std::shared_ptr<rt::Label> resultText = std::make_shared<rt::Label>();
    std::shared_ptr<rt::Image> calloutB;
    std::shared_ptr<rt::Image> drop;
    std::shared_ptr<MyCallout> myCallout;

    std::shared_ptr<rt::Shape> squareInstr = std::make_shared<rt::Shape>();
    std::shared_ptr<rt::Image> instructionPicture = std::make_shared<rt::Image>();
    std::shared_ptr<rt::Image> instructionButton = std::make_shared<rt::Image>();

    std::unique_ptr<rt::SoundChannel> sndChannel;   // level music
    std::unique_ptr<rt::SoundChannel> sndChannel2;  // loss sound
    std::unique_ptr<rt::SoundChannel> sndChannel3;  // win sound

    // The pictures of the result panels: the star holders and the result buttons.
    std::vector<std::shared_ptr<rt::Group>> starHolders;
    std::vector<std::shared_ptr<rt::Image>> resultButtons;

    // The scroll offset: the view's own vertical position, raised by the model's camera drift.
    double scrollOffset() const { return model_.scrollOffset(); }
    // The level's world and the bodies its rules name.
    LevelModel& model() { return model_; }
    const LevelModel& model() const { return model_; }
    // Whether the physics world still stands (it goes at the win, the loss and the teardown).
    bool hasWorld() const { return model_.world() != nullptr; }
    bool tornDown() const { return tornDown_; }

  private:
    rt::DisplayPtr pieceBodyPicture(const PieceShape& shape);
    void followBodies();

    void showLoserButtons();
    void showResult(const progress::Win& win, const progress::WinRecord& written);
    void giveStars(rt::Group& holder, int earned);
    void showWinButtons();
    std::shared_ptr<rt::Image> addResultButton(const char* picture, double x, double y);
    std::shared_ptr<rt::Shape> whiteVeil(double x, double y, double w, double h) const;
    rt::Size displayContentSize() const;
    void pinButtons();
    void placeOverlay(const std::string& picture, const char* button);

    // The shared first steps of every way out, and the teardown that gives the screen back.
    void stopLevel(bool stopLossDelay);
    void tearDown();
    void startMusic();
    void navigateAway(const NextLevel& where);

    const LevelDefinition* def_ = nullptr;
    // Declared after the contact listener: the world goes before the listener it calls.
    LevelModel model_;
    // Pieces of one kind share one texture: it is never drawn into once made, and forty copies
    // of the same art would cost memory and, when a tower falls, the time to read them all.
    std::map<std::tuple<std::string, double, double, double>, rt::BitmapPtr> pieceTextures_;
    // The picture of each piece body, by its tag (tags outlive the world's bodies).
    std::unordered_map<const BodyTag*, rt::DisplayPtr> pictures_;
    bool setUp_ = false;
    bool tornDown_ = false;
};

}  // namespace kalvorin

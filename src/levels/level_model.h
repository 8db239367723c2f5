#pragma once
// The level's rules and physical world apart from its screen: the Box2D world, the bodies the
// level made with their tags, the bodies and joints the rules name, where each piece hangs, the
// slider, the tower watch, the camera drift, the stopwatch, the win countdown and the loss delay.
// It draws nothing and plays nothing; the screen steps it once a frame, makes a picture for each
// piece the model hangs (`pieceHung`), moves the pictures after the bodies and shows the outcome
// the model reports through `won` and `lost`.
//
// Ownership: the model owns the world, the tags, its timers and their registrations. Dropping the
// world (at the win, the loss and the teardown) or destroying the model ends every body and joint
// and clears every pointer to them, so a handler that runs later finds nothing and does nothing.
// The tags outlive the world, so no body ever points at a tag that has gone.

#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/win_record.h"
#include "levels/body_tag.h"
#include "levels/defs/level_definition.h"
#include "levels/tower_watch.h"
#include "runtime/clock.h"
#include "runtime/events.h"
#include "runtime/geometry.h"

namespace kalvorin {

struct PieceShape;

// The screen the level is laid out on, as the model needs it.
struct LevelLayout {
    int screenHalfWidth = 0;
    int screenHeight = 0;
    double scale = 1;             // the size of pieces, base block and rotor on this screen
    double sliderMotorForce = 0;  // the slider's strength on this screen
};

// How the level stands.
enum class LevelOutcome {
    Playing,  // the level stands and frames step it
    Falling,  // the tower has fallen: nothing steps while the loss delay runs
    Won,
    Lost,
};

// What the level shows at one moment, read in one piece.
struct LevelReading {
    int drops = 0;            // the drops made
    double seconds = 0;       // the stopwatch, whole seconds
    bool hanging = false;     // a piece hangs on the slider
    double scrollOffset = 0;  // how far the camera has drifted up, px
    LevelOutcome outcome = LevelOutcome::Playing;
    bool stopwatchRunning = false;
    bool countdownRunning = false;  // the win countdown
    bool lossDelayRunning = false;
    int piecesMade = 0;  // the piece bodies made
};

// One body of the world as its pictures and the runner's state see it.
struct BodyReading {
    const BodyTag* tag = nullptr;  // null only for a body the level did not make
    double x = 0, y = 0;           // its origin, px
    double angleDegrees = 0;       // clockwise on the screen
    bool isStatic = false;
    bool awake = false;
    bool isRotor = false;  // level 10's turning bar
};

// One body of a piece just hung on the slider, with the shape its picture is made from.
struct HungPart {
    b2Body* body = nullptr;
    const PieceShape* shape = nullptr;
};

class LevelModel {
  public:
    // `randomUnit` draws from [0, 1): the random part of a win's points.
    LevelModel(rt::Clock& clock, std::function<double()> randomUnit);
    ~LevelModel();
    LevelModel(const LevelModel&) = delete;
    LevelModel& operator=(const LevelModel&) = delete;

    // The world while the level stands; null once it has been dropped.
    b2World* world() const { return world_.get(); }
    // The world's own fixed body without fixtures, to which slider and rotor joints attach. It is
    // the first body made, so it stays the oldest in the world's newest-first body list.
    b2Body* groundBody() const { return anchor_; }
    // What the level shows now.
    LevelReading reading() const;
    // Visits every body of the world, newest first; nothing once the world has gone.
    void forEachBody(const std::function<void(const BodyReading&)>& visit) const;

    // Told of every contact the world solves (the screen's impact sounds).
    void setContactListener(b2ContactListener* listener);

    // The row being played and the screen it is laid out on. Set once, before the level is built.
    void setLevel(const LevelDefinition& def, const LevelLayout& layout);
    const LevelLayout& layout() const { return layout_; }

    // Builds the level's fixed parts in the order their bodies have always been made: the ground
    // strip, level 10's turning bar and the base block (its art's size at the layout's scale).
    // The row's first piece then hangs on the slider.
    void build();
    void hangFirstPiece();
    // Where the base block's centre lies, px: centred on the screen, standing on the ground strip
    // (exact; its body lies on whole pixels). Known from the layout alone, so its picture can
    // stand there before the world is built.
    rt::Point baseBlockCentre() const;
    // Where level 10's turning bar turns, px.
    rt::Point rotorCentre() const;

    // One display frame of the level: the tower watch (from the first drop on), the camera
    // drift (held while the play area is shown at kDriftMinimumScale or smaller), the slider's
    // turn and two physics steps. The frame in which the tower falls still finishes; from then
    // on, and once the level is won, nothing steps (see stepping).
    void frame(double playAreaScale = 1);
    // Whether frames still step the level: the world stands and the tower has not fallen.
    bool stepping() const { return world_ && outcome_ == LevelOutcome::Playing; }
    // The play area's scale at or below which the camera does not drift.
    static constexpr double kDriftMinimumScale = 0.8;
    // One display frame of physics: two steps of 1/30 s.
    void step();

    // ---- The level's bodies and joints (level_model_bodies.cpp, rotor.cpp) ----
    // The ground strip: static, kGroundStripHeight px high above the bottom of the
    // screen, reaching about a screen width past the left edge and 30 px past the right one.
    // The fixed body gets its tag on the way.
    void createGroundStrip();
    // Whole pixels: callers' reals are truncated toward zero on the way in.
    b2Body* createStaticBox(int x, int y, int halfWidth, int halfHeight);
    // Level 10's turning bar: a dynamic hub with bars, turned about a point fixed in
    // the world by a strong motor.
    void createRotor(double x, double y, double hubRadius, double barLength, double barThickness,
                     int barCount, double motorSpeed);
    // A dynamic piece body of that kind at (x, y) px, from its outline in px or its radius.
    b2Body* createBody(double x, double y, const std::vector<rt::Point>& vertices,
                       std::string kind);
    b2Body* createCircleBody(double x, double y, double radius, std::string kind);
    // Hangs `piece` on the slider, on a horizontal axis whose anchor rises with
    // the scroll offset, as the spawn height does.
    void hangOnSlider(b2Body* piece, double limit, double motorSpeed);
    // Welds the L piece's bar just made to its square at the square's centre.
    void weldBarToSquare();

    // ---- The pieces (level_model_pieces.cpp, l_pieces.cpp) ----
    // Each hangs a new piece of its kind on the slider, over the base block at the current
    // scroll offset, and reports it through `pieceHung`.
    void addNewBox();
    void addNewBoxLong();
    void addNewBoxLongBreit();
    void addNewBoxSmall();
    void addNewTriangle();
    void addNewTriangleGespiegelt();
    void addNewSmallCircle();
    void addNewHufRechts();
    void addNewHufLinks();
    // The adder of that kind.
    void addPiece(PieceKind kind);
    rt::Signal<const std::vector<HungPart>&> pieceHung;

    // ---- The slider and the drop ----
    // Turns the hanging piece's motor at either end of its sweep, at the speed of the level's tier
    // for the drops made so far.
    void turnSlider();
    // The drop: releases the hanging piece from the slider, counts it and, while drops remain,
    // hangs the next piece. Returns the kind hung. Once the world has gone a drop is not counted.
    std::optional<PieceKind> removeJoint();
    int drops() const { return drops_; }
    // Counts that many drops as made, for a run that begins with a tower built by hand.
    void countDropsMade(int drops) { drops_ = drops; }

    // ---- The tower watch and the camera ----
    // One look at the tower after a frame's steps (see watchTower). A fallen tower stops the win
    // countdown, starts the loss delay and is told through `towerFell`, at once, before the
    // camera drifts on; a complete one starts the win countdown (again and again while it stays
    // complete: a running countdown runs on) and is told through `countdownRunning`.
    TowerState checkCleanFloor();
    rt::Signal<> towerFell;
    rt::Signal<> countdownRunning;
    // From the second drop on the camera drifts up at the level's speed: once a frame, after the
    // tower watch.
    bool drifting() const { return drops_ >= 2; }
    double driftSpeed() const;
    void driftCamera();
    // How far the camera has drifted up, px: the screen's own vertical position.
    double scrollOffset() const { return scrollOffset_; }
    // Puts the camera where a drift of that length would have left it.
    void scrollTo(double offset) { scrollOffset_ = offset; }

    // A new tag for a body about to be made; the model keeps it for its whole life.
    BodyTag* tag(std::string kind);
    static BodyTag* tagOf(const b2Body* body);

    // Destroys every body, the fixed one included, and with them every joint. The world stays,
    // empty.
    void destroyAllBodies();
    // Ends the world with whatever is still in it and forgets every body and joint.
    void dropWorld();

    // ---- The stopwatch and the outcome ----
    // Starts the stopwatch, which counts the level's whole seconds.
    void startStopwatch();
    // Sets the stopwatch, as the camera's scrollTo sets the drift.
    void setStopwatch(double seconds) { seconds_ = seconds; }
    void countStopwatchSecond();
    // The end of the win countdown: the win, with its time, points and stars, reported through
    // `won` once the world has gone. A level whose world has gone can no longer be won.
    void winCountdownOver();
    // The end of the loss delay: the world goes and `lost` is reported.
    void lossDelayOver();
    // Stops the stopwatch and the win countdown, and the loss delay unless a fall detected just
    // before must still complete.
    void stopTimers(bool stopLossDelay);

    rt::Signal<const progress::Win&> won;
    rt::Signal<> lost;

    // Gravity pulls down the screen (world y grows downwards like screen y).
    static constexpr float kGravity = 10.0f;
    // The ground strip's height above the bottom of the screen; the base block stands on it.
    static constexpr double kGroundStripHeight = 115;

  private:
    // A body of the given type with its one fixture (no bounce), tagged.
    b2Body* bodyWithOneFixture(b2BodyType type, b2Vec2 position, BodyTag* bodyTag,
                               const b2Shape& shape, float density, float friction);
    b2Body* createPieceBody(double x, double y, const b2Shape& shape, std::string kind);
    void createBaseBlock();
    // A piece body of that shape and kind, scaled to the screen, `left` and `above` the base
    // block's centre (unscaled px) at the current scroll offset.
    b2Body* createPieceAt(const PieceShape& shape, double left, double above, std::string kind);
    void hangPiece(PieceKind kind);
    void hangLPiece(PieceKind kind);

    const LevelDefinition* def_ = nullptr;
    LevelLayout layout_;
    std::function<double()> randomUnit_;
    double scrollOffset_ = 0;
    LevelOutcome outcome_ = LevelOutcome::Playing;

    rt::Timer stopwatch_;
    rt::Timer countdown_;
    rt::Timer lossDelay_;
    double seconds_ = 0;  // the stopwatch
    int drops_ = 0;
    int piecesMade_ = 0;

    // The bodies and the joint the rules name.
    b2Body* groundStrip_ = nullptr;
    b2Body* baseBlock_ = nullptr;
    b2Body* newestPiece_ = nullptr;       // the piece hung last (an L piece's square)
    b2Body* newestBar_ = nullptr;         // the bar of the L piece hung last
    b2PrismaticJoint* slider_ = nullptr;  // while a piece hangs
    b2Body* rotor_ = nullptr;             // level 10's turning bar
    rt::Scope scope_;
    // Declared before the world: the world goes first.
    std::vector<std::unique_ptr<BodyTag>> tags_;
    std::unique_ptr<b2World> world_;
    b2Body* anchor_ = nullptr;
};

}  // namespace kalvorin

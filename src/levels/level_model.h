#pragma once
// The level's rules and physical world apart from its screen: the Box2D world, the bodies the
// level made with their tags, the bodies and joints the rules name, the slider, the tower watch,
// the stopwatch, the win countdown and the loss delay. It draws nothing and plays nothing; the
// screen steps it once a frame, moves its pictures after the bodies and shows the outcome the
// model reports through `won` and `lost`.
//
// Ownership: the model owns the world, the tags, its timers and their registrations. Dropping the
// world (at the win, the loss and the teardown) or destroying the model ends every body and joint
// and clears every pointer to them, so a handler that runs later finds nothing and does nothing.
// The tags outlive the world, so no body ever points at a tag that has gone.

#include <box2d/box2d.h>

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

namespace kalvorin {

class LevelModel {
  public:
    explicit LevelModel(rt::Clock& clock);
    ~LevelModel();
    LevelModel(const LevelModel&) = delete;
    LevelModel& operator=(const LevelModel&) = delete;

    // The world while the level stands; null once it has been dropped.
    b2World* world() const { return world_.get(); }
    // The world's own fixed body without fixtures, to which slider and rotor joints attach. It is
    // the first body made, so it stays the oldest in the world's newest-first body list.
    b2Body* groundBody() const { return anchor_; }

    // The row being played and the screen's half width, about which the slider turns. Set once,
    // before the first piece hangs.
    void setLevel(const LevelDefinition& def, int screenHalfWidth);

    // One display frame of physics: two steps of 1/30 s.
    void step();

    // ---- The level's bodies and joints (level_model_bodies.cpp, rotor.cpp) ----
    // The ground strip `_groundBody`: static, `stripHeight` px high above the bottom of the
    // screen, reaching about a screen width past the left edge and 30 px past the right one.
    // The fixed body gets its tag on the way.
    void createGroundStrip(int screenHalfWidth, int screenHeight, double stripHeight);
    // Whole pixels: callers' reals are truncated toward zero on the way in.
    b2Body* createStaticBox(int x, int y, int halfWidth, int halfHeight);
    // Level 10's turning bar `drehCircle`: a dynamic hub with bars, turned about a point fixed in
    // the world by a strong motor.
    void createRoundDrehCircle(double x, double y, double hubRadius, double barLength,
                               double barThickness, int barCount, double motorSpeed);
    // A dynamic piece body at (x, y) px whose tag holds the picture that follows it.
    b2Body* createPieceBody(double x, double y, const b2Shape& shape, rt::DisplayPtr picture);
    // Hangs `piece` on the slider `prismaticJoint`, on a horizontal axis whose anchor rises with
    // the scroll offset, as the spawn height does.
    void hangOnSlider(b2Body* piece, double scrollOffset, double limit, double motorSpeed,
                      double maxMotorForce);
    // Welds an L piece's bar `box13` to its square `box12` at the square's centre.
    void weldBarToSquare();

    // ---- The slider and the drop ----
    // Turns the hanging piece's motor at either end of its sweep, at the speed of the level's tier
    // for the drops made so far.
    void turnSlider();
    // The drop: releases the hanging piece from the slider and counts it. Returns the kind of the
    // next piece to hang, while the level stands and drops remain.
    std::optional<PieceKind> removeJoint();
    int drops() const { return static_cast<int>(dropClickCounter); }

    // ---- The tower watch ----
    // One look at the tower after a frame's steps (see watchTower), from the first drop on. A
    // fallen tower stops the win countdown and starts the loss delay; a complete one starts the
    // win countdown (again and again while it stays complete: a running countdown runs on).
    TowerState checkCleanFloor();
    // How far the camera drifts up this frame: from the second drop on, at the level's speed.
    bool drifting() const { return dropClickCounter >= 2; }
    double driftSpeed() const;

    // A new tag for a body about to be made; the model keeps it for its whole life.
    BodyTag* tag(std::string kind, rt::DisplayPtr picture);
    static BodyTag* tagOf(const b2Body* body);

    // Destroys every body, the fixed one included, and with them every joint. The world stays,
    // empty.
    void destroyAllBodies();
    // Ends the world with whatever is still in it and forgets every body and joint.
    void dropWorld();

    // ---- The stopwatch and the outcome ----
    // Starts the stopwatch, which counts the level's whole seconds in `zeit`.
    void startStopwatch();
    void stoppuhrfunction();
    // The end of the win countdown: the win, with its time, points and stars, reported through
    // `won` once the world has gone. A level whose world has gone can no longer be won.
    void geschafft_clickHandler();
    // The end of the loss delay: the world goes and `lost` is reported.
    void lossDelayOver();
    // Stops the stopwatch and the win countdown, and the loss delay unless a fall detected just
    // before must still complete.
    void stopTimers(bool stopLossDelay);

    rt::Signal<const progress::Win&> won;
    rt::Signal<> lost;

    rt::Timer stoppuhr;
    rt::Timer successTimer;
    rt::Timer lostTimer;
    double zeit = 0;  // the stopwatch, s

    // The bodies and the joint the rules name.
    b2Body* _groundBody = nullptr;               // the ground strip
    b2Body* box10 = nullptr;                     // the base block
    b2Body* box12 = nullptr;                     // the hanging piece (an L piece's square)
    b2Body* box13 = nullptr;                     // an L piece's bar
    b2PrismaticJoint* prismaticJoint = nullptr;  // the slider, while a piece hangs
    b2Body* drehCircle = nullptr;                // level 10's turning bar
    double dropClickCounter = 0;                 // the drops made

    // Gravity pulls down the screen (world y grows downwards like screen y).
    static constexpr float kGravity = 10.0f;

  private:
    // A body of the given type with its one fixture (no bounce), tagged.
    b2Body* bodyWithOneFixture(b2BodyType type, b2Vec2 position, BodyTag* bodyTag,
                               const b2Shape& shape, float density, float friction);

    const LevelDefinition* def_ = nullptr;
    int screenHalfWidth_ = 0;
    rt::Scope scope_;
    // Declared before the world: the world goes first.
    std::vector<std::unique_ptr<BodyTag>> tags_;
    std::unique_ptr<b2World> world_;
    b2Body* anchor_ = nullptr;
};

}  // namespace kalvorin

/*
 * Runs a level from its first frame to its win or loss. While the outcome is Playing, a frame
 * looks at the tower, drifts the camera, turns the slider and then steps the physics. The tower
 * watch starts one of two timers, and the handler of that timer takes the world down, sets the
 * outcome and only then emits the result. Later calls find the world pointer null and return
 * early, so the pointers to bodies and joints have to be cleared together with the world.
 */
#include "levels/level_model.h"

#include "levels/defs/level_rules.h"
#include "levels/level_geometry.h"

namespace kalvorin {

namespace {
// A fall is told at once and reported lost after as long as a win's countdown.
constexpr double kLossDelayMs = kWinCountdownMs;
// The physics steps of one display frame: two of 1/30 s, 6 velocity and 2 position iterations.
constexpr float kStep = 1.0f / 30.0f;
constexpr int kVelocityIterations = 6;
constexpr int kPositionIterations = 2;
// A frame therefore advances the world by 2 * 1/30 = 1/15 s of simulated time, however long the
// frame really took.
constexpr int kStepsPerFrame = 2;
}  // namespace

LevelModel::LevelModel(rt::Clock& clock, std::function<double()> randomUnit)
    : randomUnit_(std::move(randomUnit)),
      stopwatch_(clock, kStopwatchTickMs),
      countdown_(clock, kWinCountdownMs),
      lossDelay_(clock, kLossDelayMs),
      world_(std::make_unique<b2World>(b2Vec2(0.0f, kGravity))) {
    b2BodyDef def;
    def.type = b2_staticBody;
    anchor_ = world_->CreateBody(&def);
}

LevelModel::~LevelModel() {
    dropWorld();
}

LevelReading LevelModel::reading() const {
    LevelReading r;
    r.drops = drops_;
    r.seconds = seconds_;
    r.hanging = slider_ != nullptr;
    r.scrollOffset = scrollOffset_;
    r.outcome = outcome_;
    r.stopwatchRunning = stopwatch_.running();
    r.countdownRunning = countdown_.running();
    r.lossDelayRunning = lossDelay_.running();
    r.piecesMade = piecesMade_;
    return r;
}

void LevelModel::forEachBody(const std::function<void(const BodyReading&)>& visit) const {
    if (!world_) return;
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        BodyReading body;
        body.tag = tagOf(b);
        body.x = b->GetPosition().x * PixelsInMeter;
        body.y = b->GetPosition().y * PixelsInMeter;
        body.angleDegrees = b->GetAngle() * kDegreesPerRadian;
        body.isStatic = b->GetType() == b2_staticBody;
        body.awake = b->IsAwake();
        body.isRotor = b == rotor_;
        visit(body);
    }
}

void LevelModel::setContactListener(b2ContactListener* listener) {
    if (world_) world_->SetContactListener(listener);
}

void LevelModel::setLevel(const LevelDefinition& def, const LevelLayout& layout) {
    // Only the pointer is kept, so the definition must outlive its use here; the layout is copied.
    def_ = &def;
    layout_ = layout;
}

void LevelModel::frame(double playAreaScale) {
    if (!stepping()) return;
    // The steps come last in a frame, so the watch judges the positions left by the frame before.
    if (drops_ > 0) checkCleanFloor();
    if (playAreaScale > kDriftMinimumScale) driftCamera();
    turnSlider();
    step();
}

void LevelModel::step() {
    if (!world_) return;
    for (int i = 0; i < kStepsPerFrame; ++i) {
        world_->Step(kStep, kVelocityIterations, kPositionIterations);
        world_->ClearForces();
    }
}

void LevelModel::turnSlider() {
    if (!slider_) return;
    // For an L piece this is the square, so the square's position and not the bar's decides the
    // turn.
    const double pieceX = newestPiece_->GetPosition().x * PixelsInMeter;
    const SliderTurn turn = sliderTurnAt(pieceX, layout_.screenHalfWidth);
    if (turn == SliderTurn::Keep) return;
    const SweepTier& tier = sweepTierAt(*def_, drops());
    // The slider's axis points right, so a negative speed moves the piece left. With a half width
    // of 240 px, that happens beyond 290 px and the opposite below 190 px.
    slider_->SetMotorSpeed(float(turn == SliderTurn::Leftward ? -tier.leftward : tier.rightward));
}

std::optional<PieceKind> LevelModel::removeJoint() {
    if (!world_) return std::nullopt;
    if (slider_) {
        world_->DestroyJoint(slider_);
        // turnSlider and reading take a non-null pointer to mean that a piece hangs, so it must
        // not outlive the joint.
        slider_ = nullptr;
    }
    drops_ += 1;
    const int k = drops();
    // The first piece is not part of the sequence. With dropsRequired 5, drops 1 to 4 hang entries
    // 0 to 3 and the fifth hangs nothing, so the sequence needs at least dropsRequired - 1
    // entries.
    if (k < 1 || k > def_->dropsRequired - 1) return std::nullopt;
    const PieceKind next = def_->pieceSequence[k - 1];
    addPiece(next);
    return next;
}

TowerState LevelModel::checkCleanFloor() {
    if (!world_ || !baseBlock_) return TowerState::Standing;
    const TowerState tower = watchTower(*world_, *baseBlock_, rotor_, *def_, drops());
    if (tower == TowerState::Fallen) {
        outcome_ = LevelOutcome::Falling;
        // Without this, a countdown begun while the tower was complete could still end in a win
        // during the loss delay.
        countdown_.stop();
        lossDelay_.tick.add(scope_, this, &LevelModel::lossDelayOver);
        lossDelay_.start();
        // Told last, so that handlers already read the outcome Falling.
        towerFell.emit();
    } else if (tower == TowerState::Complete) {
        countdown_.tick.add(scope_, this, &LevelModel::winCountdownOver);
        countdown_.start();
        countdownRunning.emit();
    }
    return tower;
}

void LevelModel::startStopwatch() {
    stopwatch_.tick.add(scope_, this, &LevelModel::countStopwatchSecond);
    stopwatch_.start();
}

void LevelModel::countStopwatchSecond() {
    seconds_ += 1;
}

void LevelModel::winCountdownOver() {
    // Only a standing level can be won; every way out stops the countdown before it tears down.
    if (!world_) return;
    const int points = pointsFor(def_->scoreConstant, static_cast<int>(seconds_), randomUnit_());
    // The result is worked out in full before the teardown and passed on as a value that needs no
    // body.
    const progress::Win win{def_->levelNumber, seconds_, points, starsFor(*def_, points)};
    countdown_.stop();
    stopwatch_.stop();
    destroyAllBodies();
    dropWorld();
    outcome_ = LevelOutcome::Won;
    won.emit(win);
}

void LevelModel::lossDelayOver() {
    destroyAllBodies();
    dropWorld();
    countdown_.tick.remove(this, &LevelModel::winCountdownOver);
    countdown_.stop();
    lossDelay_.tick.remove(this, &LevelModel::lossDelayOver);
    lossDelay_.stop();
    stopwatch_.stop();
    outcome_ = LevelOutcome::Lost;
    lost.emit();
}

void LevelModel::stopTimers(bool stopLossDelay) {
    stopwatch_.stop();
    countdown_.stop();
    if (stopLossDelay) lossDelay_.stop();
}

double LevelModel::driftSpeed() const {
    return driftSpeedAt(*def_, drops());
}

void LevelModel::driftCamera() {
    if (drifting()) scrollOffset_ += driftSpeed();
}

BodyTag* LevelModel::tag(std::string kind) {
    // Bodies hold the raw address of their tag. Allocating each tag separately keeps that address
    // valid when the vector grows.
    tags_.push_back(std::make_unique<BodyTag>(BodyTag{std::move(kind)}));
    return tags_.back().get();
}

BodyTag* LevelModel::tagOf(const b2Body* body) {
    // Box2D offers the user data of a non-const body only; reading it changes nothing.
    return reinterpret_cast<BodyTag*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

void LevelModel::destroyAllBodies() {
    if (!world_) return;
    // The successor is taken before each body goes.
    for (b2Body* b = world_->GetBodyList(); b;) {
        b2Body* next = b->GetNext();
        world_->DestroyBody(b);
        b = next;
    }
    // Destroying the bodies also ends their joints, but the slider and the other body pointers
    // keep their old values until dropWorld clears them. Both endings call it straight afterwards,
    // before any handler can run.
    anchor_ = nullptr;
}

void LevelModel::dropWorld() {
    groundStrip_ = baseBlock_ = newestPiece_ = newestBar_ = rotor_ = nullptr;
    slider_ = nullptr;
    anchor_ = nullptr;
    world_.reset();
}

}  // namespace kalvorin

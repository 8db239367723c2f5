#include "levels/level_model.h"

#include "levels/level_geometry.h"
#include "levels/level_rules.h"

namespace kalvorin {

namespace {
// A fall is told at once and reported lost after as long as a win's countdown.
constexpr double kLossDelayMs = kWinCountdownMs;
// The physics steps of one display frame: two of 1/30 s, 6 velocity and 2 position iterations.
constexpr float kStep = 1.0f / 30.0f;
constexpr int kVelocityIterations = 6;
constexpr int kPositionIterations = 2;
constexpr int kStepsPerFrame = 2;
}  // namespace

LevelModel::LevelModel(rt::Clock& clock, std::function<double()> randomUnit)
    : stopwatch(clock, kStopwatchTickMs),
      successTimer(clock, kWinCountdownMs),
      lostTimer(clock, kLossDelayMs),
      randomUnit_(std::move(randomUnit)),
      world_(std::make_unique<b2World>(b2Vec2(0.0f, kGravity))) {
    b2BodyDef def;
    def.type = b2_staticBody;
    anchor_ = world_->CreateBody(&def);
}

LevelModel::~LevelModel() {
    dropWorld();
}

void LevelModel::setContactListener(b2ContactListener* listener) {
    if (world_) world_->SetContactListener(listener);
}

void LevelModel::setLevel(const LevelDefinition& def, const LevelLayout& layout) {
    def_ = &def;
    layout_ = layout;
}

void LevelModel::frame(double playAreaScale) {
    if (!stepping()) return;
    if (dropCount > 0) checkCleanFloor();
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
    if (!slider) return;
    const double pieceX = newestPiece->GetPosition().x * PixelsInMeter;
    const SliderTurn turn = sliderTurnAt(pieceX, layout_.screenHalfWidth);
    if (turn == SliderTurn::Keep) return;
    const SweepTier& tier = sweepTierAt(*def_, drops());
    slider->SetMotorSpeed(float(turn == SliderTurn::Leftward ? -tier.leftward : tier.rightward));
}

std::optional<PieceKind> LevelModel::removeJoint() {
    if (!world_) return std::nullopt;
    if (slider) {
        world_->DestroyJoint(slider);
        slider = nullptr;
    }
    dropCount += 1;
    const int k = drops();
    if (k < 1 || k > def_->dropsRequired - 1) return std::nullopt;
    const PieceKind next = def_->pieceSequence[k - 1];
    addPiece(next);
    return next;
}

TowerState LevelModel::checkCleanFloor() {
    if (!world_ || !baseBlock) return TowerState::Standing;
    const TowerState tower = watchTower(*world_, *baseBlock, rotor, *def_, drops());
    if (tower == TowerState::Fallen) {
        fallen_ = true;
        successTimer.stop();
        lostTimer.tick.add(scope_, this, &LevelModel::lossDelayOver);
        lostTimer.start();
        towerFell.emit();
    } else if (tower == TowerState::Complete) {
        successTimer.tick.add(scope_, this, &LevelModel::winCountdownOver);
        successTimer.start();
        countdownRunning.emit();
    }
    return tower;
}

void LevelModel::startStopwatch() {
    stopwatch.tick.add(scope_, this, &LevelModel::countStopwatchSecond);
    stopwatch.start();
}

void LevelModel::countStopwatchSecond() {
    stopwatchSeconds += 1;
}

void LevelModel::winCountdownOver() {
    // Only a standing level can be won; every way out stops the countdown before it tears down.
    if (!world_) return;
    const int points =
        pointsFor(def_->scoreConstant, static_cast<int>(stopwatchSeconds), randomUnit_());
    const progress::Win win{def_->levelNumber, stopwatchSeconds, points, starsFor(*def_, points)};
    successTimer.stop();
    stopwatch.stop();
    destroyAllBodies();
    dropWorld();
    won.emit(win);
}

void LevelModel::lossDelayOver() {
    destroyAllBodies();
    dropWorld();
    successTimer.tick.remove(this, &LevelModel::winCountdownOver);
    successTimer.stop();
    lostTimer.tick.remove(this, &LevelModel::lossDelayOver);
    lostTimer.stop();
    stopwatch.stop();
    lost.emit();
}

void LevelModel::stopTimers(bool stopLossDelay) {
    stopwatch.stop();
    successTimer.stop();
    if (stopLossDelay) lostTimer.stop();
}

double LevelModel::driftSpeed() const {
    return driftSpeedAt(*def_, drops());
}

void LevelModel::driftCamera() {
    if (drifting()) scrollOffset_ += driftSpeed();
}

BodyTag* LevelModel::tag(std::string kind) {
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
    anchor_ = nullptr;
}

void LevelModel::dropWorld() {
    groundStrip = baseBlock = newestPiece = newestBar = rotor = nullptr;
    slider = nullptr;
    anchor_ = nullptr;
    world_.reset();
}

}  // namespace kalvorin

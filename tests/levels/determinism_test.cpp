// The level's physics run is deterministic: the same drops on the same frames give the same world
// to the bit, through the whole game and through the level model alone. The hashes pin it, so a
// change that reorders bodies, joints or steps shows here even when every rule test still passes.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "levels/LevelView.h"
#include "levels/model_fixture.h"
#include "support/game_fixture.h"

namespace {

// FNV-1a over every body's type, sleep state, position, angle and velocities, newest body first.
class WorldHash {
  public:
    void add(std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            hash_ ^= (word >> (8 * i)) & 0xFF;
            hash_ *= 0x100000001B3ull;
        }
    }
    void add(float f) { add(std::bit_cast<std::uint32_t>(f)); }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::uint64_t hashOf(const b2World& world) {
    WorldHash h;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        h.add(std::uint32_t(b->GetType()));
        h.add(std::uint32_t(b->IsAwake()));
        h.add(b->GetPosition().x);
        h.add(b->GetPosition().y);
        h.add(b->GetAngle());
        h.add(b->GetLinearVelocity().x);
        h.add(b->GetLinearVelocity().y);
        h.add(b->GetAngularVelocity());
    }
    return h.value();
}

// Level 10's win script up to its first state answer, 576 frames: the slide in, the six drops and
// the settling, with the slider, the turning bar, the freeze rule and the camera drift all taking
// part.
constexpr const char* kScript = "scenarios/level10_win.txt";

// Replays the script's commands before its first `state` and hashes the world then.
std::uint64_t hashAfterTheDrops() {
    Game g;
    std::ifstream in(std::filesystem::path(KALVORIN_TEST_DIR) / kScript);
    EXPECT_TRUE(in.good());
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("state", 0) == 0) break;
        g.ok(line);
    }
    auto* v = dynamic_cast<kalvorin::LevelView*>(g.platform->views->activeView());
    EXPECT_NE(v, nullptr);
    if (!v || !v->hasWorld()) {
        ADD_FAILURE() << "the run must end with the level standing";
        return 0;
    }
    EXPECT_EQ(v->model().drops(), 6);
    return hashOf(*v->model().world());
}

}  // namespace

TEST(LevelDeterminism, TheSameDropsGiveTheSameWorldToTheBit) {
    const std::uint64_t first = hashAfterTheDrops();
    EXPECT_EQ(hashAfterTheDrops(), first);
    // It changes only when the physics run changes: bodies, joints, their order or the steps.
    EXPECT_EQ(first, 0xe88320f18ec88202ull) << std::hex << first;
}

namespace {

// Level 10 on the model alone, the frames between its six drops as its win script has them,
// then 90 frames of settling: the slider, the turning bar, the tower watch with its freeze rule
// and the camera drift take part, and nothing of a screen does.
constexpr int kFramesBeforeEachDrop[] = {124, 86, 45, 33, 79, 79};
constexpr int kSettlingFrames = 90;

std::uint64_t hashOfTheModelAfterTheDrops() {
    ModelFixture run(10);
    int falls = 0;
    run.model.towerFell.add(run.scope, rt::HandlerKey::token(&falls), [&falls] { ++falls; });
    for (int frames : kFramesBeforeEachDrop) {
        run.frames(frames);
        run.model.removeJoint();
    }
    run.frames(kSettlingFrames);
    EXPECT_EQ(run.model.drops(), 6);
    EXPECT_EQ(falls, 0);
    if (!run.model.world()) {
        ADD_FAILURE() << "the run must end with the level standing";
        return 0;
    }
    return hashOf(*run.model.world());
}

}  // namespace

TEST(LevelDeterminism, TheModelAloneGivesTheSameWorldToTheBitForTheSameDrops) {
    const std::uint64_t first = hashOfTheModelAfterTheDrops();
    EXPECT_EQ(hashOfTheModelAfterTheDrops(), first);
    EXPECT_EQ(first, 0xbb7bbecabc6958b5ull) << std::hex << first;
}

#pragma once
// The impact sounds of a level's physics world: a soft knock for a medium hit, a hard knock for a
// strong one, and never two knocks at once. It only plays sounds: the world is stepping while it
// is called, so it must not touch bodies or call into the level.

#include <box2d/box2d.h>

#include <memory>

#include "runtime/events.h"
#include "runtime/sound.h"

namespace rt {
struct Context;
}

namespace kalvorin {

class ImpactSounds : public b2ContactListener {
  public:
    explicit ImpactSounds(rt::Context& ctx);
    ~ImpactSounds() override;

    // Lower bound of the soft knock and bound between soft and hard, both exclusive, in the
    // world's impulse units (kg m/s).
    const double MAX_IMPULSE = 300;
    const double MAX_IMPULSE2 = 600;

    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
    // The knock for one contact's first normal impulse.
    void knockFor(double firstNormalImpulse);

    void playSound();
    void playSound2();
    void handleSoundComplete();

    bool isSoundPlaying = false;
    std::unique_ptr<rt::SoundChannel> sndChannel;
    std::unique_ptr<rt::SoundChannel> sndChannel2;

  private:
    void play(const char* sound, std::unique_ptr<rt::SoundChannel>& channel);

    rt::Context& ctx_;
    rt::Scope scope_;
};

}  // namespace kalvorin

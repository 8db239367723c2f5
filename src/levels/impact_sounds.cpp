#include "levels/impact_sounds.h"

#include "game/sound_setting.h"
#include "levels/level_assets.h"
#include "runtime/context.h"

namespace kalvorin {

ImpactSounds::ImpactSounds(rt::Context& ctx) : ctx_(ctx) {}

ImpactSounds::~ImpactSounds() = default;

void ImpactSounds::PostSolve(b2Contact*, const b2ContactImpulse* impulse) {
    knockFor(impulse->normalImpulses[0]);
}

void ImpactSounds::knockFor(double i) {
    // Only the comparisons for the many weak contacts; the store is read for strong hits only.
    if (i > MAX_IMPULSE && i < MAX_IMPULSE2) playSound();
    if (i > MAX_IMPULSE2) playSound2();
}

void ImpactSounds::playSound() {
    play(level_assets::kSoftKnock, sndChannel);
}

void ImpactSounds::playSound2() {
    play(level_assets::kHardKnock, sndChannel2);
}

void ImpactSounds::play(const char* sound, std::unique_ptr<rt::SoundChannel>& channel) {
    if (isSoundPlaying || !ctx_.store || !progress::soundOn(*ctx_.store)) return;
    channel = ctx_.sound->play(sound, 1);
    // A knock that could not start must not hold the flag: nothing would ever clear it.
    if (!channel || !channel->playing()) return;
    channel->soundComplete.add(scope_, this, &ImpactSounds::handleSoundComplete);
    isSoundPlaying = true;
}

void ImpactSounds::handleSoundComplete() {
    isSoundPlaying = false;
}

}  // namespace kalvorin

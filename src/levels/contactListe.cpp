#include "levels/contactListe.h"

#include "game/sound_setting.h"
#include "levels/level_assets.h"
#include "runtime/context.h"

namespace kalvorin {

contactListe::contactListe(rt::Context& ctx) : ctx_(ctx) {}

contactListe::~contactListe() = default;

void contactListe::PostSolve(b2Contact*, const b2ContactImpulse* impulse) {
    knockFor(impulse->normalImpulses[0]);
}

void contactListe::knockFor(double i) {
    // Only the comparisons for the many weak contacts; the store is read for strong hits only.
    if (i > MAX_IMPULSE && i < MAX_IMPULSE2) playSound();
    if (i > MAX_IMPULSE2) playSound2();
}

void contactListe::playSound() {
    play(level_assets::kSoftKnock, sndChannel);
}

void contactListe::playSound2() {
    play(level_assets::kHardKnock, sndChannel2);
}

void contactListe::play(const char* sound, std::unique_ptr<rt::SoundChannel>& channel) {
    if (isSoundPlaying || !ctx_.store || !progress::soundOn(*ctx_.store)) return;
    channel = ctx_.sound->play(sound, 1);
    // A knock that could not start must not hold the flag: nothing would ever clear it.
    if (!channel || !channel->playing()) return;
    channel->soundComplete.add(scope_, this, &contactListe::handleSoundComplete);
    isSoundPlaying = true;
}

void contactListe::handleSoundComplete() {
    isSoundPlaying = false;
}

}  // namespace kalvorin

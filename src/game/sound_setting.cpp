/*
 * Reads and writes the sound choice and the started mark directly in the store, keeping no copy,
 * so a switch shows in the next read.
 */
#include "game/sound_setting.h"

#include "game/progress_keys.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"

namespace progress {

void markStarted(rt::Store& store) {
    const rt::Store::Batch firstStart(store);
    store.set(kActive, "yes");
    // A choice already stored survives: with "aus" kept, a repeated call rewrites only the active
    // mark.
    if (!rt::isSet(store.get(kSound))) store.set(kSound, kSoundOn);
}

bool isActive(const rt::Store& store) {
    return rt::equalsText(store.get(kActive), "yes");
}

bool soundOn(const rt::Store& store) {
    return rt::equalsText(store.get(kSound), kSoundOn);
}

SoundSwitch switchSound(rt::Store& store) {
    const rt::StoredValue sound = store.get(kSound);
    if (rt::equalsText(sound, kSoundOff)) {
        store.set(kSound, kSoundOn);
        return SoundSwitch::TurnedOn;
    }
    if (rt::equalsText(sound, kSoundOn)) {
        store.set(kSound, kSoundOff);
        return SoundSwitch::TurnedOff;
    }
    return SoundSwitch::Unchanged;
}

SoundPicture soundPicture(const rt::Store& store) {
    const rt::StoredValue sound = store.get(kSound);
    // An unset sound gets the On picture although soundOn is false for it, until markStarted
    // stores "an".
    if (rt::equalsText(sound, kSoundOn) || !rt::isSet(sound)) return SoundPicture::On;
    if (rt::equalsText(sound, kSoundOff)) return SoundPicture::Off;
    return SoundPicture::None;
}

}  // namespace progress

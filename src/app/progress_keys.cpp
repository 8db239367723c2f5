/*
 * Builds the store keys that carry a level number, as lvl(7) gives "Lvl7", and works the sound
 * switch and the counters directly on the store. Saved progress is found by these exact names, so
 * changing a prefix would hide what players already have.
 */
#include "app/progress_keys.h"

#include "runtime/store/readings.h"

namespace progress {

std::string lvl(int level) {
    return "Lvl" + std::to_string(level);
}
std::string pointslvl(int level) {
    return "Pointslvl" + std::to_string(level);
}
std::string punkteFuerLevel(int level) {
    return "punkteFuerLevel" + std::to_string(level);
}
std::string punktelvl(int level) {
    return "punktelvl" + std::to_string(level);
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
    // A text other than the two known ones also ends here and stays as it was, with soundOn
    // answering false for it.
    return SoundSwitch::Unchanged;
}

void countUp(rt::Store& store, std::string_view key) {
    store.set(key, rt::asCounter(store.get(key)) + 1);
}

}  // namespace progress

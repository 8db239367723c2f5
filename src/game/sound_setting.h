#pragma once
// The sound switch and the first start, kept under "sound" and "active".

namespace rt {
class Store;
}

namespace progress {

// The first start writes "active" and, when the sound was never chosen, switches it on; both
// together.
void markStarted(rt::Store& store);
// Whether "active" reads "yes": the level grid plays its music only then.
bool isActive(const rt::Store& store);

// Whether music and sounds may play: "sound" equals "an".
bool soundOn(const rt::Store& store);

enum class SoundSwitch { TurnedOn, TurnedOff, Unchanged };

// The settings callout's sound icon: "aus" becomes "an" (the screen then restarts its music),
// "an" becomes "aus" (the screen stops its music); with no value nothing changes.
SoundSwitch switchSound(rt::Store& store);

// The picture the sound icon shows: on for "an" and for a sound never set, off for "aus", none
// for any other value.
enum class SoundPicture { On, Off, None };
SoundPicture soundPicture(const rt::Store& store);

}  // namespace progress

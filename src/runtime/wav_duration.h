#pragma once
// The playing time of a PCM WAV file, read from its header. The silent sound system times its
// completions by it, so the game runs the same with and without an audio device.

#include <string>

#include "runtime/clock.h"

namespace rt {

// The duration in clock ticks; 0 when the file is missing or not a PCM WAV. Cached per path.
Ticks wavDuration(const std::string& path);

}  // namespace rt

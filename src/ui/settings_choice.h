#pragma once
// What the player chose in the settings callout, and how a screen that opens the callout answers:
// the level grid and every level answer alike.

#include <functional>
#include <memory>

namespace rt {
class SoundChannel;
}

enum class SettingsChoice { SoundTurnedOn, SoundTurnedOff, Back };

// The sound switched on starts the screen's music (`startMusic`), switched off stops what plays on
// `music`; the back button, whose navigation the callout has already done, ends the screen's own
// part through `leave`.
void followSettingsChoice(SettingsChoice choice, const std::function<void()>& startMusic,
                          std::unique_ptr<rt::SoundChannel>& music,
                          const std::function<void()>& leave);

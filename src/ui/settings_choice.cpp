/*
 * Carries out one action of the owning screen for each settings choice.
 */
#include "ui/settings_choice.h"

#include "runtime/sound.h"

void followSettingsChoice(SettingsChoice choice, const std::function<void()>& startMusic,
                          std::unique_ptr<rt::SoundChannel>& music,
                          const std::function<void()>& leave) {
    switch (choice) {
        case SettingsChoice::SoundTurnedOn:
            startMusic();
            break;
        case SettingsChoice::SoundTurnedOff:
            // `music` may be empty. The channel is stopped but not released, so the owner still
            // holds it.
            if (music) music->stop();
            break;
        case SettingsChoice::Back:
            leave();
            break;
    }
}

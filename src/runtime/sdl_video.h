#pragma once
// Starting SDL's video subsystem the way the window and its device both need it.

#include <string>

namespace rt {

// Sets the hints that must precede video start-up and starts it (reference counted: balance
// with SDL_QuitSubSystem(SDL_INIT_VIDEO)). On failure returns false with SDL's reason in `error`.
bool startSdlVideo(std::string& error);

// SDL's own messages (a driver's warning, an assertion) go to the process's log, as the game's
// lines do, instead of SDL's own "WARN: ..." on standard error.
void routeSdlLog();

}  // namespace rt

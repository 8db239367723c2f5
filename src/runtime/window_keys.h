#pragma once
// What the window does with a key: Escape and the hardware back key are the back key; F11 and
// Alt+Enter toggle fullscreen, as desktop games do.

#include <SDL_keycode.h>

namespace rt {

enum class WindowKey { None, Back, ToggleFullscreen };

inline WindowKey windowKeyFor(SDL_Keycode key, Uint16 modifiers) {
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return WindowKey::Back;
    if (key == SDLK_F11) return WindowKey::ToggleFullscreen;
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT))
        return WindowKey::ToggleFullscreen;
    return WindowKey::None;
}

}  // namespace rt

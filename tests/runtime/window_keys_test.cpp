/*
 * Checks, from a table of key and modifier pairs, which window command windowKeyFor picks for
 * each.
 */
#include "runtime/window_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowKeys, BackFullscreenAndNothingElse) {
    using rt::WindowKey;
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        WindowKey is;
    };
    // Enter counts only with Alt, left or right, so the Ctrl row must give None; F10 guards the
    // neighbour of F11.
    const Case cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, WindowKey::Back},
        {SDLK_AC_BACK, KMOD_NONE, WindowKey::Back},
        {SDLK_F11, KMOD_NONE, WindowKey::ToggleFullscreen},
        {SDLK_RETURN, KMOD_LALT, WindowKey::ToggleFullscreen},
        {SDLK_RETURN, KMOD_RALT, WindowKey::ToggleFullscreen},
        {SDLK_KP_ENTER, KMOD_LALT, WindowKey::ToggleFullscreen},
        {SDLK_RETURN, KMOD_NONE, WindowKey::None},  // Enter alone is no command
        {SDLK_RETURN, KMOD_LCTRL, WindowKey::None},
        {SDLK_F10, KMOD_NONE, WindowKey::None},
        {SDLK_SPACE, KMOD_NONE, WindowKey::None},
    };
    // A mismatch doesn't stop the loop, and the printed key and modifier identify the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(rt::windowKeyFor(c.key, c.mod), c.is) << c.key << " " << c.mod;
}

}  // namespace

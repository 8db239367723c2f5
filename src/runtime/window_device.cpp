#include <SDL.h>

#include <memory>
#include <string>

#include "runtime/device.h"
#include "runtime/operator_log.h"
#include "runtime/platform.h"
#include "runtime/sdl_video.h"

namespace rt {

namespace {

void tellSdlMessage(void*, int, SDL_LogPriority, const char* message) {
    tellOperator(std::string("SDL: ") + (message ? message : ""));
}

}  // namespace

void routeSdlLog() {
    SDL_LogSetOutputFunction(tellSdlMessage, nullptr);
}

bool startSdlVideo(std::string& error) {
    routeSdlLog();
    // SDL blocks the screen saver for every window unless told otherwise; the game decides that
    // itself through keepAwake().
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Touches are handled as touches; synthetic mouse events would press everything twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    const bool askedFor = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    if (!askedFor && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Without a desktop SDL falls back to drivers that show nothing (offscreen, dummy) or take
    // over a text console; unless the user asked for one by name, that is no display for a game.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (!askedFor && name != "x11" && name != "wayland") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "SDL found no X11 or Wayland desktop, only its '" + name + "' driver";
        return false;
    }
    return true;
}

namespace {

class WindowDevice : public Device {
  public:
    WindowDevice() {
        std::string error;
        videoStarted_ = startSdlVideo(error);
    }
    ~WindowDevice() override {
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void keepAwake() override {
        Device::keepAwake();
        if (videoStarted_) SDL_DisableScreenSaver();
    }

    bool openUrl(const std::string& url) override {
        if (!Device::openUrl(url)) return false;
        // SDL starts the desktop's opener directly (no shell), with the address as one argument.
        return SDL_OpenURL(url.c_str()) == 0;
    }

  private:
    bool videoStarted_ = false;
};

}  // namespace

std::unique_ptr<Device> makeWindowDevice() {
    return std::make_unique<WindowDevice>();
}

}  // namespace rt

#pragma once
// The runtime as one object: clock, stage, device, sound, context and view stack, wired together.
// The application makes one and then runs it in a window or headless.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/clock.h"
#include "runtime/context.h"
#include "runtime/device.h"
#include "runtime/http/http_client.h"
#include "runtime/sound.h"
#include "runtime/stage.h"
#include "runtime/view_stack.h"

namespace rt {

struct PlatformOptions {
    int width = 480, height = 800;    // logical screen
    std::optional<int> dpi;           // runtime density; default: class nearest 160*w/480
    std::optional<double> screenDpi;  // the phone's; default: 160*w/480, never the monitor's
    bool headless = false;
    bool fullscreen = false;  // the window starts fullscreen
    std::uint64_t seed = 0;   // 0: from the time (headless: 1)
};

class Platform {
  public:
    explicit Platform(const PlatformOptions& options, std::unique_ptr<Device> device = nullptr);
    ~Platform();

    PlatformOptions options;
    Clock clock;
    // After the clock, before the views: its workers post into the clock and outlive every view.
    std::unique_ptr<HttpClient> http;
    Stage stage;
    std::unique_ptr<Device> device;
    std::unique_ptr<SoundSystem> sound;
    Context ctx;
    std::unique_ptr<ViewStack> views;

    // Sends the application to the background / brings it back (the window's minimise and
    // restore, the runner's commands).
    void sendToBackground();
    void bringToForeground();
    bool inBackground() const { return background_; }

  private:
    DisplayPtr snapshotOf(const View& view) const;
    bool background_ = false;
};

// Random numbers for the game, seeded by PlatformOptions::seed. One stream for the whole run.
double randomUnit();  // [0, 1)
void seedRandom(std::uint64_t seed);

// Runs the SDL window until the game quits. Returns the process exit code; when no display can
// be opened it says so in one line on stderr (pointing to --headless) and returns 1.
int runWindow(Platform& platform);

// Whether a window can be opened at all; when not, `why` says so. Call it before anything else
// so that a machine without a display gets one clear line and nothing more.
bool windowAvailable(std::string& why);

// The window's device services (screen saver, browser), for a windowed platform.
std::unique_ptr<Device> makeWindowDevice();

}  // namespace rt

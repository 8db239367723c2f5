#include "runtime/platform.h"

#include <chrono>
#include <random>

namespace rt {

namespace {
std::mt19937_64& rng() {
    static std::mt19937_64 engine(1);
    return engine;
}
}  // namespace

double randomUnit() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng());
}

void seedRandom(std::uint64_t seed) {
    rng().seed(seed);
}

Platform::Platform(const PlatformOptions& opts, std::unique_ptr<Device> dev)
    : options(opts),
      stage(opts.width, opts.height),
      device(dev ? std::move(dev) : std::make_unique<Device>()) {
    std::uint64_t seed = options.seed;
    if (seed == 0)
        seed = options.headless
                   ? 1
                   : std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    seedRandom(seed);

    device->runtimeDpi = options.dpi ? *options.dpi : densityClassFor(options.width);
    if (options.screenDpi)
        device->screenDpi = *options.screenDpi;
    else if (options.headless)
        device->screenDpi = 160;

    sound = makeSoundSystem(clock, !options.headless);
    http = std::make_unique<HttpClient>(clock);
    ctx.clock = &clock;
    ctx.http = http.get();
    ctx.stage = &stage;
    ctx.device = device.get();
    ctx.sound = sound.get();
    views = std::make_unique<ViewStack>(ctx, clock, stage);
    ctx.views = views.get();
}

Platform::~Platform() {
    // Views go first: they hold channels of the sound system and registrations on the clock.
    views.reset();
}

void Platform::sendToBackground() {
    if (background_) return;
    background_ = true;
    clock.dispatch([this] { ctx.appDeactivate.emit(); });
}

void Platform::bringToForeground() {
    if (!background_) return;
    background_ = false;
    clock.dispatch([this] { ctx.appActivate.emit(); });
}

}  // namespace rt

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

    // The game's screen is a virtual phone shown scaled in a window: its densities are that
    // phone's, from the logical screen, whatever monitor shows it.
    device->runtimeDpi = options.dpi ? *options.dpi : densityClassFor(options.width);
    device->screenDpi = options.screenDpi ? *options.screenDpi : screenDpiFor(options.width);

    sound = makeSoundSystem(clock, !options.headless);
    http = std::make_unique<HttpClient>(clock);
    ctx.clock = &clock;
    ctx.http = http.get();
    ctx.stage = &stage;
    ctx.device = device.get();
    ctx.sound = sound.get();
    views = std::make_unique<ViewStack>(ctx, clock, stage);
    ctx.views = views.get();
    views->snapshot = [this](const View& view) { return snapshotOf(view); };
}

// The leaving view as a still picture of the whole screen, so that it can slide out while the
// entering view slides in. Its own transform (a level's scroll offset) is kept.
DisplayPtr Platform::snapshotOf(const View& view) const {
    auto bitmap = std::make_shared<BitmapData>(stage.width(), stage.height(), true, 0x00000000);
    bitmap->draw(view, view.localMatrix());
    auto picture = std::make_shared<Image>(bitmap);
    picture->mouseEnabled = false;
    return picture;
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

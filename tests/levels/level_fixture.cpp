/*
 * Sets up a level screen on a headless platform and drives it from the tests. Taps, pointer moves,
 * the back key and the first push run inside the clock's dispatch, while bodies are placed
 * directly in the physics world. Most helpers look up the current level through view(), so they
 * follow a retry or a next level but throw when another screen is on top.
 */
#include "levels/level_fixture.h"

#include <gtest/gtest.h>

#include "game/progress_keys.h"
#include "levels/model_fixture.h"
#include "runtime/context.h"
#include "runtime/stage.h"
#include "runtime/view_stack.h"

namespace {

rt::PlatformOptions platformOptions(const LevelFixtureOptions& o) {
    rt::PlatformOptions p;
    p.width = o.width;
    p.height = o.height;
    p.dpi = o.dpi;
    p.screenDpi = o.screenDpi;
    p.headless = true;
    // A fixed seed makes each run draw the same random numbers.
    p.seed = 1;
    return p;
}

// Stands in for the level grid, which the result buttons and the callout lead to.
class GridStandIn : public rt::View {
  public:
    using rt::View::View;
    // Must equal the name it is registered under, since topView() reports this one.
    std::string viewName() const override { return "chooseLevel"; }
};

}  // namespace

LevelFixture::LevelFixture(int level, LevelFixtureOptions options)
    : platform(platformOptions(options)) {
    // The store is filled and handed to the context before the push, so the level finds its sound
    // setting when it is built.
    store.set(progress::kSound, options.sound ? progress::kSoundOn : progress::kSoundOff);
    platform.ctx.store = &store;
    platform.views->registerView(
        "LevelView", [](rt::Context& c) { return std::make_unique<kalvorin::LevelView>(c); });
    platform.views->registerView("chooseLevel",
                                 [](rt::Context& c) { return std::make_unique<GridStandIn>(c); });
    platform.clock.dispatch([&] { platform.views->pushView("LevelView", level); });
}

LevelFixture::~LevelFixture() {
    // The views go first, while the clock, stage, sound and store they may use still exist.
    platform.views.reset();
}

kalvorin::LevelView& LevelFixture::view() {
    // The cast gives null both for an empty stack and for another kind of screen, so one test
    // covers both.
    auto* v = dynamic_cast<kalvorin::LevelView*>(platform.views->activeView());
    if (!v) throw std::logic_error("no level screen is shown");
    return *v;
}

std::string LevelFixture::topView() const {
    const rt::View* v = platform.views->activeView();
    return v ? v->viewName() : "";
}

bool LevelFixture::tap(const std::string& id) {
    rt::DisplayObject* control = platform.stage.findControl(id);
    if (!control) return false;
    const rt::Rect b = control->stageBounds();
    bool took = false;
    platform.clock.dispatch([&] { took = platform.stage.tap({b.x + b.w / 2, b.y + b.h / 2}); });
    return took;
}

void LevelFixture::pointerAt(double x, double y) {
    platform.clock.dispatch([&] { platform.stage.pointerMove({x, y}); });
}

void LevelFixture::backKey() {
    platform.clock.dispatch([&] { platform.views->backKey(); });
}

void LevelFixture::place(b2Body* body, double x, double y) {
    placeAtRest(body, x, y);
}

void LevelFixture::placeOnBase(b2Body* body, double halfHeight, double height) {
    kalvorin::LevelView& v = view();
    // Positions are in metres at 30 px each and y grows downwards, so going up subtracts. The
    // block's picture gives its height, which means the level must not be torn down yet.
    const b2Vec2 base = baseBlockOf(v.model())->GetPosition();
    const double baseTop = base.y * 30 - v.baseBlockPicture->height() / 2;
    place(body, base.x * 30, baseTop - halfHeight - height);
}

void LevelFixture::dropOntoBase(double halfHeight) {
    // Taken first, because the drop makes the next piece the latest one.
    b2Body* piece = latestPieceOf(view().model());
    tapDrop();
    placeOnBase(piece, halfHeight);
}

void LevelFixture::dropAndPark() {
    parkAfterDrop(view().model(), [this] { tapDrop(); });
}

std::vector<std::string> LevelFixture::soundsStarted() {
    std::vector<std::string> started;
    // Taking the log empties it, so a call whose result is ignored discards the sounds so far.
    for (const rt::SoundEvent& e : platform.sound->takeLog())
        if (e.kind == rt::SoundEvent::Started) started.push_back(e.name);
    return started;
}

int LevelFixture::bodyCount() {
    kalvorin::LevelView& v = view();
    return v.model().world() ? v.model().world()->GetBodyCount() : 0;
}

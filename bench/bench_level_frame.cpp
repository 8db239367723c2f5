// One display frame of a level at 720 x 1280 (scale factor 1.5): the tower watch over every body,
// the slider turn, both world steps and the picture sync, with 20 and with 41 pieces on the
// screen, without and with drawing the whole stage. The pieces stand in four columns on a frozen
// (static) bottom row, as the freeze rule leaves a tower, and are kept awake, so that every frame
// solves their contacts: the worst case of a settling tower.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <cairo.h>

#include <memory>

#include "game/progress_keys.h"
#include "levels/LevelView.h"
#include "levels/physics_container.h"
#include "runtime/platform.h"
#include "runtime/store/store.h"
#include "runtime/view_stack.h"

namespace {

constexpr int kWidth = 720, kHeight = 1280;
constexpr int kColumns = 4;

struct LevelScreen {
    explicit LevelScreen(int pieces) {
        rt::PlatformOptions o;
        o.headless = true;
        o.width = kWidth;
        o.height = kHeight;
        o.dpi = 240;
        o.screenDpi = 160;
        o.seed = 1;
        platform = std::make_unique<rt::Platform>(o);
        store.set(progress::kSound, progress::kSoundOff);
        platform->ctx.store = &store;
        platform->views->registerView(
            "LevelView", [](rt::Context& c) { return std::make_unique<kalvorin::LevelView>(c); });
        platform->clock.dispatch([&] { platform->views->pushView("LevelView", 2); });
        view = dynamic_cast<kalvorin::LevelView*>(platform->views->activeView());
        stack(pieces);
    }
    ~LevelScreen() { platform->views.reset(); }

    // The first piece keeps hanging on the slider; the others stand in columns.
    void stack(int pieces) {
        kalvorin::LevelView& v = *view;
        const double s = v.curScaleFactor, side = 100 * s;
        const double bottom = v.box10->GetPosition().y * 30 - 300;
        for (int i = 1; i < pieces; ++i) {
            b2Body* hanging = v.box12;
            b2PrismaticJoint* joint = v.prismaticJoint;
            v.addNewBox();
            // Swap the new piece onto the slider's place and free the one that hung before.
            v._world->DestroyJoint(joint);
            const int row = (i - 1) / kColumns, column = (i - 1) % kColumns;
            const double x = 90 + column * (side + 30);
            hanging->SetTransform(b2Vec2(float(x / 30), float((bottom - row * (side + 1)) / 30)),
                                  0);
            if (row == 0) hanging->SetType(b2_staticBody);
        }
        v.dropClickCounter = 1;  // the tower watch runs; nothing freezes or counts down at 1
    }

    void frame() {
        for (b2Body* b = view->_world->GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
        view->update();
    }

    rt::Store store;
    std::unique_ptr<rt::Platform> platform;
    kalvorin::LevelView* view = nullptr;
};

void BM_LevelFrame(benchmark::State& state) {
    const int pieces = int(state.range(0));
    const bool drawing = state.range(1) != 0;
    LevelScreen level(pieces);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (int i = 0; i < 30; ++i) level.frame();  // settle the stacks and warm the raster caches
    for (auto _ : state) {
        level.frame();
        if (drawing) {
            cairo_t* cr = cairo_create(surface);
            level.platform->stage.render(cr);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
        }
        benchmark::DoNotOptimize(level.view->box12->GetPosition());
    }
    state.counters["bodies"] = level.view->_world->GetBodyCount();
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(BM_LevelFrame)
    ->ArgsProduct({{20, 41}, {0, 1}})
    ->ArgNames({"pieces", "drawing"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

#pragma once
// A level screen at 720 x 1280 (scale factor 1.5) with a tower of pieces, for the benchmarks.
// The pieces stand in four columns on a frozen (static) bottom row, as the freeze rule leaves a
// tower; the tallest columns reach above the top of the screen.

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "game/progress_keys.h"
#include "levels/LevelView.h"
#include "levels/body_tag.h"
#include "runtime/platform.h"
#include "runtime/store/store.h"
#include "runtime/view_stack.h"
#include "tower_scene.h"

namespace bench {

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

    void stack(int pieces) { stackTower(view->model(), pieces); }

    // One display frame of the level's logic, every piece kept awake.
    void frame() {
        keepAwake(view->model());
        view->update();
    }

    rt::DisplayObject* pictureOf(b2Body* body) const { return view->pictureOf(body).get(); }

    // The pictures of the pieces that stand in the tower (the hanging one left out).
    std::vector<rt::DisplayObject*> towerPictures() const {
        std::vector<rt::DisplayObject*> pictures;
        for (b2Body* b = view->model().world()->GetBodyList(); b; b = b->GetNext())
            if (rt::DisplayObject* p = pictureOf(b);
                p && b != latestPieceOf(view->model()) && dynamic_cast<rt::Shape*>(p))
                pictures.push_back(p);
        return pictures;
    }

    rt::Store store;
    std::unique_ptr<rt::Platform> platform;
    kalvorin::LevelView* view = nullptr;
};

}  // namespace bench

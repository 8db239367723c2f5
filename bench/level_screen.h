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

namespace bench {

constexpr int kWidth = 720, kHeight = 1280;

struct LevelScreen {
    static constexpr int kColumns = 4;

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
        const double bottom = v.model().box10->GetPosition().y * 30 - 300;
        for (int i = 1; i < pieces; ++i) {
            b2Body* hanging = v.model().box12;
            b2PrismaticJoint* joint = v.model().prismaticJoint;
            v.model().addNewBox();
            // Swap the new piece onto the slider's place and free the one that hung before.
            v.model().world()->DestroyJoint(joint);
            const int row = (i - 1) / kColumns, column = (i - 1) % kColumns;
            const double x = 90 + column * (side + 30);
            hanging->SetTransform(b2Vec2(float(x / 30), float((bottom - row * (side + 1)) / 30)),
                                  0);
            if (row == 0) hanging->SetType(b2_staticBody);
        }
        v.model().dropClickCounter =
            1;  // the tower watch runs; nothing freezes or counts down at 1
    }

    // One display frame of the level's logic, every piece kept awake.
    void frame() {
        for (b2Body* b = view->model().world()->GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
        view->update();
    }

    rt::DisplayObject* pictureOf(b2Body* body) const { return view->pictureOf(body).get(); }

    // The pictures of the pieces that stand in the tower (the hanging one left out).
    std::vector<rt::DisplayObject*> towerPictures() const {
        std::vector<rt::DisplayObject*> pictures;
        for (b2Body* b = view->model().world()->GetBodyList(); b; b = b->GetNext())
            if (rt::DisplayObject* p = pictureOf(b);
                p && b != view->model().box12 && dynamic_cast<rt::Shape*>(p))
                pictures.push_back(p);
        return pictures;
    }

    rt::Store store;
    std::unique_ptr<rt::Platform> platform;
    kalvorin::LevelView* view = nullptr;
};

}  // namespace bench

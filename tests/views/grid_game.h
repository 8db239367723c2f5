#pragma once
// The whole game on a store file, past its splash, for the grid and trophy screen tests: a sound
// system that counts channels, "LevelView" standing in as a screen that remembers the level it
// was opened for, and helpers to show a screen over the home screen and read its state.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/scratch_dir.h"
#include "runtime/store/stored_value.h"
#include "runtime/view.h"
#include "runtime/view_stack.h"
#include "support/fake_sound.h"
#include "support/game_fixture.h"

// A stored value to set after the home screen has written its own keys.
struct Preset {
    std::string key;
    rt::StoredValue value;
};

inline Preset num(std::string key, double n) {
    return {std::move(key), rt::StoredValue::ofNumber(n)};
}
inline Preset text(std::string key, std::string t) {
    return {std::move(key), rt::StoredValue::ofText(std::move(t))};
}

class GridGame {
  public:
    // The slide of a push, then the grid's 100 ms set-up, with room to spare.
    static constexpr double kSlideMs = 300;
    static constexpr double kShownMs = 450;

    explicit GridGame(const std::vector<Preset>& presets = {}, rt::Social* social = nullptr) {
        GameOptions o;
        o.storeFile = dir / "progress.db";
        o.social = social;
        game = std::make_unique<Game>(o);
        auto fake = std::make_unique<FakeSound>();
        sound = fake.get();
        game->platform->sound = std::move(fake);
        game->platform->ctx.sound = sound;
        game->platform->views->registerView("LevelView", [this](rt::Context& c) {
            return std::make_unique<LevelStandIn>(c, levelsOpened);
        });
        game->frames(40);  // the home screen has written "active" and "sound"; the splash is gone
        for (const Preset& p : presets) {
            if (p.value.isNumber())
                game->store->set(p.key, p.value.number());
            else if (p.value.isText())
                game->store->set(p.key, p.value.text());
        }
    }
    ~GridGame() {
        // The views hold channels of the fake sound system.
        game->platform->views.reset();
    }

    // Pushes a screen over the home screen, as the home screen does, and waits `ms`.
    void show(const std::string& view, double ms = kShownMs) {
        game->platform->clock.dispatch([&] { game->platform->views->pushView(view); });
        game->waitMs(ms);
    }

    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        for (const rt::View* v : game->platform->views->views()) names.push_back(v->viewName());
        return names;
    }
    template <class V>
    V& top() {
        auto* v = dynamic_cast<V*>(game->platform->views->activeView());
        if (!v) throw std::runtime_error("the top view is not the one asked for");
        return *v;
    }
    // Values of the grid's tiles from the runner's state.
    std::vector<std::string> tilePictures() {
        std::vector<std::string> out;
        const Json state = game->state();
        for (const Json& t : state["grid"]["tiles"].arr()) out.push_back(t["picture"].str());
        return out;
    }
    int openTiles() {
        int open = 0;
        const Json state = game->state();
        for (const Json& t : state["grid"]["tiles"].arr()) open += t["open"].boolean();
        return open;
    }
    // The started and stopped events of one sound since the last call, as "+name" and "-name".
    std::vector<std::string> soundLog(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& e : sound->takeLog())
            if (e.name == name)
                out.push_back((e.kind == rt::SoundEvent::Started ? "+" : "-") + e.name);
        return out;
    }

    ScratchDir dir;
    std::unique_ptr<Game> game;
    FakeSound* sound = nullptr;
    std::vector<int> levelsOpened;

  private:
    class LevelStandIn : public rt::View {
      public:
        LevelStandIn(rt::Context& c, std::vector<int>& opened) : View(c) {
            creationComplete.add(scope, rt::HandlerKey::token(this),
                                 [this, &opened] { opened.push_back(std::any_cast<int>(data)); });
        }
        std::string viewName() const override { return "LevelView"; }
    };
};

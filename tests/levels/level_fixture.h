#pragma once
// One level screen on the virtual clock, alone on the view stack, with an in-memory store and
// silent sound: frames are stepped and controls tapped as the player would.

#include <box2d/box2d.h>

#include <optional>
#include <string>
#include <vector>

#include "levels/LevelView.h"
#include "levels/model_bodies.h"
#include "runtime/platform.h"
#include "runtime/store/store.h"

struct LevelFixtureOptions {
    int width = 480;
    int height = 800;
    std::optional<int> dpi = 160;
    std::optional<double> screenDpi = 160;
    bool sound = true;  // "sound" = "an"; false: "aus"
};

class LevelFixture {
  public:
    explicit LevelFixture(int level, LevelFixtureOptions options = {});
    ~LevelFixture();

    // The level screen shown now (a retry or next level replaces it).
    kalvorin::LevelView& view();
    std::string topView() const;

    void frames(int n) { platform.clock.runFrames(n); }
    void waitMs(double ms) { platform.clock.advanceMs(ms); }
    // Taps the centre of the visible control with that id; false when there is none.
    bool tap(const std::string& id);
    void tapDrop() { tap("drop"); }
    // Level 1's two instruction pages: forward, then close.
    void closeInstructionPages() {
        tap("img22");
        tap("img22");
    }
    void pointerAt(double x, double y);
    // Moves the camera as a drift of that length would have, screen and model alike.
    void driftTo(double offset) {
        view().model().scrollTo(offset);
        view().y = offset;
    }
    void backKey();
    void background() { platform.sendToBackground(); }

    // Puts a body at rest at (x, y) px, level and still.
    static void place(b2Body* body, double x, double y);
    // Puts a dropped body at rest on top of the base block (or `height` px higher).
    void placeOnBase(b2Body* body, double halfHeight, double height = 0);
    // Drops the hanging piece and puts it on the base block's top at rest.
    void dropOntoBase(double halfHeight);
    // Drops the hanging piece and takes every dropped body out of play: static, far left of the
    // ground strip. Nothing can fall or get in the way of the sweep, so rules that depend only on
    // the drop count can be reached at any count. (It parks every dynamic body but the new piece:
    // level 10's rotor too.)
    void dropAndPark();

    // The sounds started since the last call.
    std::vector<std::string> soundsStarted();
    int bodyCount();

    rt::Store store;
    rt::Platform platform;
};

#pragma once
// A screen of the game. Views live on the ViewStack; a view covered by another stays alive and
// keeps its registrations until it is removed from the stack, and removal destroys it, which
// releases everything it registered (its Scope) and everything it owns.

#include <any>
#include <string>

#include "runtime/display.h"

namespace rt {

struct Context;
class JsonWriter;

struct BackKeyEvent {
    bool defaultPrevented = false;
    void preventDefault() { defaultPrevented = true; }
};

class View : public Group {
  public:
    explicit View(Context& ctx) : ctx(ctx) {}
    ~View() override = default;

    Context& ctx;
    // The push's data object (empty when none was given).
    std::any data;
    // Owns every registration the view makes; emptied when the view is destroyed.
    Scope scope;

    // Lifecycle, in this order: preinitialize, creationComplete and addedToStage when the view is
    // pushed (before the transition), viewActivate when the transition has ended; viewDeactivate
    // when another view covers it or it is being removed.
    Signal<> preinitialize;
    Signal<> creationComplete;
    Signal<> addedToStage;
    Signal<> viewActivate;
    Signal<> viewDeactivate;
    // The hardware back key, while this view is the active one. The stack pops the view afterwards
    // unless a handler prevents it (the stack is never emptied).
    Signal<BackKeyEvent&> backKeyPressed;

    // The view's class name as the game names it ("LevelView", "chooseLevel" ...).
    virtual std::string viewName() const = 0;
    // Extra fields for the headless runner's `state` (a level adds its own).
    virtual void describeState(JsonWriter&) const {}

    // A full-screen background colour drawn under the children (-1: none).
    long backgroundColor = -1;

  protected:
    Rect ownBounds() const override;
    void renderOwn(RenderContext& ctx) const override;
};

}  // namespace rt

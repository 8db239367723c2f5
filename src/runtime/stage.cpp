/*
 * Routes pointer input to the display tree and keeps the layers under one root. Taps, and presses
 * matched with their release, are hit-tested from the root and end in dispatchClick(), which
 * bubbles from the target outwards. Signal handlers may change the tree at any point, so objects
 * are held by shared or weak pointers across them.
 */
#include "runtime/stage.h"

namespace rt {

// Null when neither the object itself nor its parent's list yields an owner; dispatchClick() then
// leaves the object out of the chain, and press() remembers nothing.
static DisplayPtr sharedOf(Group* parent, DisplayObject* obj) {
    if (DisplayPtr held = obj->weak_from_this().lock()) return held;
    if (!parent) return nullptr;
    for (auto& c : parent->children())
        if (c.get() == obj) return c;
    return nullptr;
}

Stage::Stage(int width, int height)
    : width_(width),
      height_(height),
      root_(std::make_shared<Group>()),
      views_(std::make_shared<Group>()),
      transitions_(std::make_shared<Group>()),
      callouts_(std::make_shared<Group>()),
      overlays_(std::make_shared<Group>()) {
    root_->addChild(views_);
    root_->addChild(transitions_);
    root_->addChild(callouts_);
    root_->addChild(overlays_);
}

DisplayObject* Stage::topmostAt(Point p) {
    return root_->hitTest(p);
}

void Stage::dispatchClick(DisplayObject* target) {
    // Hold the whole chain first: a handler may remove (and so release) objects of the tree.
    std::vector<DisplayPtr> chain;
    for (DisplayObject* o = target; o && o != root_.get(); o = o->parent())
        if (auto held = sharedOf(o->parent(), o)) chain.push_back(std::move(held));
    for (auto& o : chain) {
        // Bubbling stops where a handler took the object out of the screen.
        bool attached = false;
        // Checked afresh before each emit. With a chain of button, panel, view, a button handler
        // that detaches the panel ends the loop there, so the view gets no click although it is
        // still on screen.
        for (DisplayObject* p = o.get(); p; p = p->parent())
            if (p == root_.get()) attached = true;
        if (!attached) break;
        o->click.emit();
    }
}

bool Stage::tap(Point p) {
    if (inputBlocked) return false;
    pointerMove(p);
    DisplayObject* target = topmostAt(p);
    if (!target) return false;
    dispatchClick(target);
    return true;
}

void Stage::press(Point p) {
    pointerMove(p);
    // Forgotten before the blocked check, so a press that is dropped cannot leave an earlier one
    // for release() to match.
    pressed_.reset();
    if (inputBlocked) return;
    if (DisplayObject* t = topmostAt(p)) pressed_ = sharedOf(t->parent(), t);
    pointerPressed.emit(p);
}

void Stage::release(Point p) {
    pointerMove(p);
    // The strong reference keeps the object alive through the pointerReleased handlers, so the
    // address compared below cannot belong to a newer object. Blocking and the hit test are
    // evaluated after those handlers and see their changes.
    auto pressed = pressed_.lock();
    pressed_.reset();
    pointerReleased.emit();
    if (!pressed || inputBlocked) return;
    if (DisplayObject* t = topmostAt(p); t == pressed.get()) dispatchClick(t);
}

void Stage::pointerMove(Point p) {
    pointer_ = p;
    pointerMoved.emit();
}

void Stage::wheel(Point p, double dy) {
    if (inputBlocked) return;
    wheelTurned.emit(p, dy);
}

DisplayObject* Stage::findControl(const std::string& id) {
    DisplayObject* found = nullptr;
    // Later in draw order is higher up: keep the last visible match.
    forEachObject(*root_, [&](DisplayObject& o) {
        if (o.id == id && o.visibleOnStage()) found = &o;
    });
    return found;
}

}  // namespace rt

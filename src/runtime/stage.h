#pragma once
// The screen: a logical portrait area (default 480 x 800) with its layers, input routing and
// rendering. The window shows it scaled with bars; headless it is drawn only for snapshots.

#include <string>

#include "runtime/display.h"
#include "runtime/renderer.h"

namespace rt {

class Stage {
  public:
    Stage(int width, int height);
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Layers, bottom to top: views, transitions, callouts, overlays (banner, dialogs, busy cursor).
    Group& root() { return *root_; }
    Group& viewLayer() { return *views_; }
    Group& transitionLayer() { return *transitions_; }
    Group& calloutLayer() { return *callouts_; }
    Group& overlayLayer() { return *overlays_; }

    RenderQuality quality() const { return quality_; }
    void setQuality(RenderQuality q) { quality_ = q; }

    // A full press-and-release at a point: the topmost visible hit and its ancestors get `click`.
    // Returns false when nothing took it. While `inputBlocked` (a view transition), taps are
    // dropped.
    bool tap(Point p);
    // Press and release separately (the window): a click happens when both land on one object.
    void press(Point p);
    void release(Point p);
    bool inputBlocked = false;

    DisplayObject* topmostAt(Point p);
    // The visible control with this id, topmost first (overlays, callouts, then views).
    DisplayObject* findControl(const std::string& id);

    void pointerMove(Point p);
    Point pointer() const { return pointer_; }
    Signal<> pointerMoved;
    // Every press and release as it comes, for controls that follow a drag (a scrolling list).
    // A press while input is blocked is not told.
    Signal<Point> pointerPressed;
    Signal<> pointerReleased;
    // A turn of the mouse wheel over a point: `dy` px that the content under it should scroll
    // (positive: towards its end). Dropped while input is blocked.
    void wheel(Point p, double dy);
    Signal<Point, double> wheelTurned;

    void render(cairo_t* cr, RenderPurpose purpose = RenderPurpose::Still) const {
        renderTree(cr, *root_, quality_, purpose);
    }

  private:
    void dispatchClick(DisplayObject* target);
    int width_, height_;
    std::shared_ptr<Group> root_, views_, transitions_, callouts_, overlays_;
    RenderQuality quality_ = RenderQuality::High;
    Point pointer_;
    std::weak_ptr<DisplayObject> pressed_;
};

// Calls `fn` on every object of the tree below `root` (root included), children in draw order.
template <class Fn>
void forEachObject(DisplayObject& root, Fn&& fn) {
    fn(root);
    if (auto* g = dynamic_cast<Group*>(&root))
        for (auto& c : g->children()) forEachObject(*c, fn);
}

}  // namespace rt

/*
 * Implements the display tree: placement, bounds, parent links, hit testing and drawing. Groups
 * own their children through shared pointers, while a child's parent_ is a plain back pointer that
 * each removal has to clear. Children are stored back to front, so drawing goes forwards through
 * the list and hit testing backwards.
 */
#include "runtime/display.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "runtime/renderer.h"

namespace rt {

DisplayObject::~DisplayObject() = default;

void DisplayObject::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

Matrix DisplayObject::localMatrix() const {
    // The order matters: scaling and turning happen about the object's own origin, which then
    // lands on (x, y). With scale 2, rotation 180 and x 100, the point (10, 0) goes to (20, 0),
    // (-20, 0) and then (80, 0).
    return Matrix::scaling(scaleX, scaleY)
        .then(Matrix::rotationDegrees(rotation))
        .then(Matrix::translation(x, y));
}

Matrix DisplayObject::globalMatrix() const {
    Matrix m = localMatrix();
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = m.then(p->localMatrix());
    return m;
}

// Gives the upright box around the transformed corners, which for a turned rectangle is larger
// than the rectangle itself: a 10 x 10 square at 45 degrees gives about 14.1 x 14.1.
static Rect transformedBounds(const Rect& r, const Matrix& m) {
    if (r.empty()) return {};
    const Point corners[4] = {
        {r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (auto c : corners) {
        const Point p = m.apply(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

static Rect unite(const Rect& a, const Rect& b) {
    // An empty rectangle is left out, or its position would stretch the result, for instance to
    // the origin.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.right(), b.right()) - x0, std::max(a.bottom(), b.bottom()) - y0};
}

Rect DisplayObject::stageBounds() const {
    return transformedBounds(contentBounds(), globalMatrix());
}

bool DisplayObject::visibleOnStage() const {
    const DisplayObject* o = this;
    for (; o; o = o->parent_) {
        if (!o->visible) return false;
        if (!o->parent_) break;
    }
    return true;
}

Group::~Group() {
    // A child may be held elsewhere and outlive the group, so its back pointer must not stay
    // behind.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Group::addChild(const DisplayPtr& child) {
    addChildAt(child, children_.size());
}

void Group::addChildAt(const DisplayPtr& child, size_t index) {
    if (!child || child.get() == this) return;
    DisplayPtr keep = child;  // removal below may drop the last other reference
    if (child->parent_) child->parent_->removeChild(child.get());
    // Limited after the removal, which may have shortened this very list: with A, B, C,
    // addChild(A) asks for index 3, gets 2 and leaves B, C, A.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + long(index), keep);
    keep->parent_ = this;
}

void Group::removeChild(const DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const DisplayPtr& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // Keeps the child alive past the erase, so that its parent_ can still be cleared.
    DisplayPtr keep = *it;
    children_.erase(it);
    keep->parent_ = nullptr;
}

void Group::removeAllChildren() {
    // The list is emptied first, so anything run by a child's destruction finds the group already
    // without children.
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old) c->parent_ = nullptr;
}

bool Group::contains(const DisplayObject* child) const {
    return std::any_of(children_.begin(), children_.end(),
                       [&](const DisplayPtr& c) { return c.get() == child; });
}

Rect Group::contentBounds() const {
    Rect r = ownBounds();
    for (auto& c : children_)
        if (c->visible) r = unite(r, transformedBounds(c->contentBounds(), c->localMatrix()));
    return r;
}

bool Group::hitsLocal(Point p) const {
    return ownBounds().contains(p);
}

// The point is in this group's coordinates, and each child gets it through the inverse of its own
// matrix. The frontmost hit wins, and a child group that is not hit lets the search go on behind
// it. The group's own area counts last; its own visible and mouseEnabled are left to the caller.
DisplayObject* Group::hitTest(Point p) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        DisplayObject& c = **it;
        if (!c.visible || !c.mouseEnabled || c.alpha <= 0) continue;
        const Point local = c.localMatrix().inverted().apply(p);
        if (auto* g = dynamic_cast<Group*>(&c)) {
            if (DisplayObject* hit = g->hitTest(local)) return hit;
        } else if (c.hitsLocal(local)) {
            return &c;
        }
    }
    return hitsLocal(p) ? this : nullptr;
}

bool Group::coversOpaquely(const Matrix& toDevice, const Rect& clip, RenderQuality q) const {
    // One child has to cover the clip alone; two that cover half each do not count.
    return std::any_of(children_.rbegin(), children_.rend(), [&](const DisplayPtr& c) {
        return c->visible && c->alpha >= 1 && c->mayCoverOpaquely() &&
               c->coversOpaquely(c->localMatrix().then(toDevice), clip, q);
    });
}

void Group::render(RenderContext& ctx) const {
    size_t first = 0;  // the first child that can show
    bool ownShows = true;
    std::optional<std::pair<Matrix, Rect>> device;  // found when first needed
    // Searches from the front for a child that hides everything behind it. If child 3 of 0 to 4
    // covers the clip, only 3 and 4 are drawn, and the group's own drawing is skipped too. A child
    // with alpha below 1 cannot qualify, since what lies behind would show through.
    for (size_t i = children_.size(); i-- > 0;) {
        const DisplayObject& c = *children_[i];
        if (!c.visible || c.alpha < 1 || !c.mayCoverOpaquely()) continue;
        if (!device) device.emplace(ctx.deviceMatrix(), ctx.deviceClip());
        if (c.coversOpaquely(c.localMatrix().then(device->first), device->second, ctx.quality())) {
            first = i;
            ownShows = false;
            break;
        }
    }
    if (ownShows) renderOwn(ctx);
    for (size_t i = first; i < children_.size(); ++i) ctx.drawObject(*children_[i]);
}

}  // namespace rt

/*
 * Places a panel beside an anchor and draws it as a rounded box with an arrow. The local origin is
 * the content's top-left corner, so padding and arrow lie outside the content's area. open chooses
 * the position and the arrow's side, which ownBounds and renderOwn then read.
 */
#include "runtime/callout.h"

#include <algorithm>

#include "runtime/renderer.h"
#include "runtime/stage.h"

namespace rt {

namespace {
constexpr double kPadding = 12;
constexpr double kArrow = 12;
constexpr double kMargin = 6;
}  // namespace

Callout::Callout(double contentWidth, double contentHeight) : w_(contentWidth), h_(contentHeight) {}

Callout::~Callout() {
    removeFromParent();
}

void Callout::open(Stage& stage, const DisplayObject& anchor) {
    const Rect a = anchor.stageBounds();
    const double boxW = w_ + 2 * kPadding, boxH = h_ + 2 * kPadding;
    arrowDown_ = a.y - boxH - kArrow >= kMargin;
    double left = a.x + a.w / 2 - boxW / 2;
    // With content 200 wide the box is 224; an anchor at x 10, 40 wide, asks for left = 30 - 112 =
    // -82 and gets 6, so x becomes 18 and arrowX_ 12. The inner max keeps the limits in order for
    // a box wider than the stage, as std::clamp requires.
    left = std::clamp(left, kMargin, std::max(kMargin, stage.width() - kMargin - boxW));
    const double top = arrowDown_ ? a.y - kArrow - boxH : a.bottom() + kArrow;
    x = left + kPadding;
    y = std::clamp(top, kMargin, std::max(kMargin, stage.height() - kMargin - boxH)) + kPadding;
    arrowX_ = std::clamp(a.x + a.w / 2 - x, -kPadding + 14, w_ + kPadding - 14);
    stage_ = &stage;
    // Callouts are held by shared_ptr (their view owns them); one that is not is still shown,
    // through a non-owning pointer, and its destructor takes it off the screen.
    DisplayPtr self = weak_from_this().lock();
    if (!self) self = DisplayPtr(DisplayPtr{}, this);
    stage.calloutLayer().addChild(self);
}

void Callout::close() {
    // stage_ is cleared before the signal, so a handler of closed already sees the callout shut,
    // and a second close emits nothing.
    if (!stage_) return;
    stage_ = nullptr;
    removeFromParent();
    closed.emit();
}

void Callout::closeOnTapOn(DisplayObject& area) {
    area.click.add(closers_, this, &Callout::close);
}

Rect Callout::ownBounds() const {
    // Content 100 high gives y from -12 to 124 with the arrow down, and from -24 to 112 with it
    // up.
    return {-kPadding, -kPadding - (arrowDown_ ? 0 : kArrow), w_ + 2 * kPadding,
            h_ + 2 * kPadding + kArrow};
}

void Callout::renderOwn(RenderContext& rc) const {
    cairo_t* cr = rc.cairo();
    const double x0 = -kPadding, y0 = -kPadding, x1 = w_ + kPadding, y1 = h_ + kPadding, r = 14;
    cairo_new_path(cr);
    cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 1.5 * M_PI);
    // The outline runs clockwise, so the top arrow goes left to right and the bottom one right to
    // left; reversed, the path would cross itself.
    if (!arrowDown_) {
        cairo_line_to(cr, arrowX_ - kArrow, y0);
        cairo_line_to(cr, arrowX_, y0 - kArrow);
        cairo_line_to(cr, arrowX_ + kArrow, y0);
    }
    cairo_arc(cr, x1 - r, y0 + r, r, 1.5 * M_PI, 2 * M_PI);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, 0.5 * M_PI);
    if (arrowDown_) {
        cairo_line_to(cr, arrowX_ + kArrow, y1);
        cairo_line_to(cr, arrowX_, y1 + kArrow);
        cairo_line_to(cr, arrowX_ - kArrow, y1);
    }
    cairo_arc(cr, x0 + r, y1 - r, r, 0.5 * M_PI, M_PI);
    cairo_close_path(cr);
    const double r8 = ((color >> 16) & 255) / 255.0, g8 = ((color >> 8) & 255) / 255.0,
                 b8 = (color & 255) / 255.0;
    cairo_set_source_rgba(cr, r8, g8, b8, backgroundAlpha);
    cairo_fill_preserve(cr);
    // A lighter rim of the same hue keeps the panel apart from busy art behind it.
    cairo_set_source_rgba(cr, std::min(1.0, r8 * 1.5 + 0.15), std::min(1.0, g8 * 1.5 + 0.15),
                          std::min(1.0, b8 * 1.5 + 0.15), 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

}  // namespace rt

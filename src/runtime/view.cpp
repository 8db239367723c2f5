/*
 * Paints an optional solid background over the whole stage and reports the same area as the view's
 * own bounds, or empty bounds when nothing is painted.
 */
#include "runtime/view.h"

#include "runtime/context.h"
#include "runtime/renderer.h"
#include "runtime/stage.h"

namespace rt {

Rect View::ownBounds() const {
    if (backgroundColor < 0 || !ctx.stage) return {};
    return {0, 0, double(ctx.stage->width()), double(ctx.stage->height())};
}

void View::renderOwn(RenderContext& rc) const {
    if (backgroundColor < 0 || !ctx.stage) return;
    cairo_t* cr = rc.cairo();
    // Packed as 0xRRGGBB: 0x336699 yields 51, 102 and 153 before scaling.
    const auto c = static_cast<unsigned long>(backgroundColor);
    cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                         (c & 255) / 255.0);
    cairo_rectangle(cr, 0, 0, ctx.stage->width(), ctx.stage->height());
    cairo_fill(cr);
}

}  // namespace rt

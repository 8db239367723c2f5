/*
 * An image shows either a bitmap or a named picture, as each setter clears the other. Bounds and
 * drawing both start from the content's own size, which a forced side above 0 overrides.
 */
#include <cairo.h>

#include "runtime/display.h"
#include "runtime/picture.h"
#include "runtime/renderer.h"

namespace rt {

void Image::setPicture(std::string picture) {
    picture_ = std::move(picture);
    bitmap_.reset();
}

void Image::setBitmap(BitmapPtr bitmap) {
    bitmap_ = std::move(bitmap);
    picture_.clear();
}

Rect Image::contentBounds() const {
    double w = 0, h = 0;
    if (bitmap_) {
        w = bitmap_->width();
        h = bitmap_->height();
    } else if (!picture_.empty()) {
        if (auto p = Picture::named(picture_)) {
            w = p->width();
            h = p->height();
        }
    }
    // Each side is forced on its own: 100 x 50 with a forced width of 200 becomes 200 x 50. A
    // forced size also counts when there is nothing to show.
    if (forcedW_ > 0) w = forcedW_;
    if (forcedH_ > 0) h = forcedH_;
    return {0, 0, w, h};
}

void Image::render(RenderContext& ctx) const {
    cairo_t* cr = ctx.cairo();
    if (bitmap_) {
        const double w = bitmap_->width(), h = bitmap_->height();
        // Keeps the divisions below from dividing by zero.
        if (w <= 0 || h <= 0) return;
        cairo_save(cr);
        cairo_scale(cr, forcedW_ > 0 ? forcedW_ / w : 1, forcedH_ > 0 ? forcedH_ / h : 1);
        cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(bitmap_->surface()), 0, 0);
        // The filter belongs to the source pattern, so it is set after the surface has become the
        // source.
        cairo_pattern_set_filter(cairo_get_source(cr), !smoothing_ ? CAIRO_FILTER_NEAREST
                                                       : ctx.quality() == RenderQuality::Low
                                                           ? CAIRO_FILTER_BILINEAR
                                                           : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    if (picture_.empty()) return;
    auto p = Picture::named(picture_);
    if (!p) return;  // reported once when it was first looked for
    cairo_save(cr);
    cairo_scale(cr, forcedW_ > 0 ? forcedW_ / p->width() : 1,
                forcedH_ > 0 ? forcedH_ / p->height() : 1);
    p->draw(cr);
    cairo_restore(cr);
}

}  // namespace rt

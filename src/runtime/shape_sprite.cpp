#include "runtime/shape_sprite.h"

#include <algorithm>
#include <cmath>

#include "runtime/bitmap_version.h"

namespace rt {

namespace {

// A turn or scale that moves no point of the shape by more than this (device px) still uses the
// sprite: bodies at rest wobble by far less than a pixel.
constexpr double kLinearSlack = 0.1;
// Larger shapes are drawn directly: a sprite would cost more memory than it saves time.
constexpr double kMaxSpritePixels = 1024.0 * 1024.0;

}  // namespace

ShapeSprite::~ShapeSprite() {
    if (surface_) cairo_surface_destroy(surface_);
}

bool ShapeSprite::fits(const cairo_matrix_t& m, const Rect& b, RenderQuality q,
                       const std::vector<const BitmapData*>& textures) const {
    if (!surface_ || q != quality_ || textures.size() != textures_.size()) return false;
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i] != textures_[i].first || bitmapVersion(*textures[i]) != textures_[i].second)
            return false;
    const double ex = std::max(std::abs(b.x), std::abs(b.right()));
    const double ey = std::max(std::abs(b.y), std::abs(b.bottom()));
    const double moveX = std::abs(m.xx - matrix_.xx) * ex + std::abs(m.xy - matrix_.xy) * ey;
    const double moveY = std::abs(m.yx - matrix_.yx) * ex + std::abs(m.yy - matrix_.yy) * ey;
    return moveX <= kLinearSlack && moveY <= kLinearSlack;
}

bool ShapeSprite::draw(RenderContext& ctx, std::shared_ptr<ShapeSprite>& sprite, const Rect& bounds,
                       const std::vector<const BitmapData*>& textures,
                       const std::function<void(cairo_t*)>& drawShape) {
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (!sprite || !sprite->fits(m, bounds, ctx.quality(), textures)) {
        // The device box of the shape, with a pixel for hairlines and antialiasing.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (auto [ux, uy] : {std::pair{bounds.x, bounds.y},
                              {bounds.right(), bounds.y},
                              {bounds.x, bounds.bottom()},
                              {bounds.right(), bounds.bottom()}}) {
            cairo_matrix_transform_point(&m, &ux, &uy);
            x0 = std::min(x0, ux), y0 = std::min(y0, uy);
            x1 = std::max(x1, ux), y1 = std::max(y1, uy);
        }
        const double left = std::floor(x0) - 1, top = std::floor(y0) - 1;
        const double w = std::ceil(x1) + 1 - left, h = std::ceil(y1) + 1 - top;
        if (!(w * h <= kMaxSpritePixels) || w <= 0 || h <= 0) {
            sprite.reset();
            return false;
        }
        if (!sprite) sprite = std::make_shared<ShapeSprite>();
        ShapeSprite& s = *sprite;
        if (s.surface_ && (cairo_image_surface_get_width(s.surface_) != int(w) ||
                           cairo_image_surface_get_height(s.surface_) != int(h))) {
            cairo_surface_destroy(s.surface_);
            s.surface_ = nullptr;
        }
        if (!s.surface_)
            s.surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
        cairo_t* scr = cairo_create(s.surface_);
        cairo_set_operator(scr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(scr);
        cairo_set_operator(scr, CAIRO_OPERATOR_OVER);
        cairo_set_antialias(scr, cairo_get_antialias(cr));
        cairo_matrix_t local = m;
        local.x0 -= left;
        local.y0 -= top;
        cairo_set_matrix(scr, &local);
        drawShape(scr);
        cairo_destroy(scr);
        s.matrix_ = m;
        s.left_ = int(left);
        s.top_ = int(top);
        s.quality_ = ctx.quality();
        s.textures_.clear();
        for (auto* t : textures) s.textures_.emplace_back(t, bitmapVersion(*t));
    }
    const ShapeSprite& s = *sprite;
    // Moved since it was drawn: copied to the nearest whole pixel, so the copy stays a plain one.
    const double dx = std::round(m.x0 - s.matrix_.x0), dy = std::round(m.y0 - s.matrix_.y0);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, s.surface_, s.left_ + dx, s.top_ + dy);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

}  // namespace rt

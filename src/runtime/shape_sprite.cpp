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

// Whether the linear parts of a and b place every point of `b` within the slack of each other.
bool sameTurn(const cairo_matrix_t& a, const cairo_matrix_t& b, const Rect& bounds) {
    const double ex = std::max(std::abs(bounds.x), std::abs(bounds.right()));
    const double ey = std::max(std::abs(bounds.y), std::abs(bounds.bottom()));
    const double moveX = std::abs(a.xx - b.xx) * ex + std::abs(a.xy - b.xy) * ey;
    const double moveY = std::abs(a.yx - b.yx) * ex + std::abs(a.yy - b.yy) * ey;
    return moveX <= kLinearSlack && moveY <= kLinearSlack;
}

struct DeviceBox {
    double left, top, w, h;
};

// The device box of the shape, with a pixel for hairlines and antialiasing.
DeviceBox deviceBox(const cairo_matrix_t& m, const Rect& bounds) {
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
    return {left, top, std::ceil(x1) + 1 - left, std::ceil(y1) + 1 - top};
}

bool insideClip(const RenderContext& ctx, const DeviceBox& box) {
    const Rect clip = ctx.deviceClip();
    return box.left < clip.right() && box.top < clip.bottom() && box.left + box.w > clip.x &&
           box.top + box.h > clip.y;
}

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
    return sameTurn(m, matrix_, b);
}

void ShapeSprite::redraw(const cairo_matrix_t& m, int left, int top, int w, int h,
                         cairo_antialias_t aa, RenderQuality q,
                         const std::vector<const BitmapData*>& textures,
                         const DrawShape& drawShape) {
    if (surface_ && (cairo_image_surface_get_width(surface_) != w ||
                     cairo_image_surface_get_height(surface_) != h)) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    if (!surface_) surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* scr = cairo_create(surface_);
    cairo_set_operator(scr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(scr);
    cairo_set_operator(scr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(scr, aa);
    cairo_matrix_t local = m;
    local.x0 -= left;
    local.y0 -= top;
    cairo_set_matrix(scr, &local);
    drawShape(scr, false);
    cairo_destroy(scr);
    matrix_ = m;
    left_ = left;
    top_ = top;
    quality_ = q;
    textures_.clear();
    for (auto* t : textures) textures_.emplace_back(t, bitmapVersion(*t));
}

bool ShapeSprite::draw(RenderContext& ctx, std::shared_ptr<ShapeSprite>& sprite, const Rect& bounds,
                       const std::vector<const BitmapData*>& textures, const DrawShape& drawShape) {
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const DeviceBox box = deviceBox(m, bounds);
    if (!(box.w * box.h <= kMaxSpritePixels) || box.w <= 0 || box.h <= 0) {
        sprite.reset();
        return false;
    }
    if (!insideClip(ctx, box)) return true;  // off the screen: nothing to draw, nothing to keep
    const bool known = sprite != nullptr;
    if (!sprite) sprite = std::make_shared<ShapeSprite>();
    ShapeSprite& s = *sprite;
    const bool turning = known && !sameTurn(m, s.lastShown_, bounds);
    s.lastShown_ = m;
    if (!s.fits(m, bounds, ctx.quality(), textures)) {
        if (turning && ctx.purpose() == RenderPurpose::Animation) {
            // Still turning: a bitmap drawn now would be stale by the next frame.
            if (s.surface_) cairo_surface_destroy(std::exchange(s.surface_, nullptr));
            drawShape(cr, true);
            return true;
        }
        s.redraw(m, int(box.left), int(box.top), int(box.w), int(box.h), cairo_get_antialias(cr),
                 ctx.quality(), textures, drawShape);
    }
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

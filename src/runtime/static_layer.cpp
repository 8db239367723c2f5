/*
 * Caches the drawn children of a layer as one image in device pixels. On each render, keyFor()
 * describes what the image should hold now; if that differs from the stored key, prepare() redraws
 * it, and then the image is copied to the screen. prepare() also notes whether every pixel is
 * opaque, which selects a plain copy over blending and lets coversOpaquely() answer yes.
 */
#include "runtime/static_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rt {

namespace {

bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 &&
           a.y0 == b.y0;
}

bool sameMatrix(const Matrix& a, const Matrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// ARGB32 pixels are native-endian 32-bit words with alpha in the top byte, so 0xFF102030 passes
// and 0xFE102030 fails. Rows are stepped by the stride, in bytes, as it may exceed w * 4.
bool everyPixelOpaque(cairo_surface_t* image) {
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        if (!std::all_of(row, row + w, [](std::uint32_t p) { return (p >> 24) == 0xFF; }))
            return false;
    }
    return true;
}

}  // namespace

// The child is compared by address only. Keys hold these states in child order, so reordering the
// children also causes a redraw.
bool StaticLayer::ChildState::operator==(const ChildState& o) const {
    return child == o.child && sameMatrix(matrix, o.matrix) && alpha == o.alpha &&
           visible == o.visible;
}

bool StaticLayer::Key::operator==(const Key& o) const {
    return sameMatrix(matrix, o.matrix) && left == o.left && top == o.top && w == o.w && h == o.h &&
           quality == o.quality && antialias == o.antialias && children == o.children;
}

StaticLayer::~StaticLayer() {
    if (image_) cairo_surface_destroy(image_);
}

// Leaves `key` untouched when it returns false. For a content box from (10, 10) to (50.5, 30), an
// identity matrix and a clip of 480 x 800 at the origin, left and top become 9, right 52 and
// bottom 31: an image of 43 x 22.
bool StaticLayer::keyFor(const cairo_matrix_t& toDevice, const Rect& clip, RenderQuality q,
                         cairo_antialias_t antialias, Key& key) const {
    const Rect b = contentBounds();
    if (b.empty()) return false;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // All four corners are needed, because under rotation or skew any of them can be the extreme
    // one.
    for (auto [ux, uy] :
         {std::pair{b.x, b.y}, {b.right(), b.y}, {b.x, b.bottom()}, {b.right(), b.bottom()}}) {
        cairo_matrix_transform_point(&toDevice, &ux, &uy);
        x0 = std::min(x0, ux), y0 = std::min(y0, uy);
        x1 = std::max(x1, ux), y1 = std::max(y1, uy);
    }
    // The part that the clip lets through, in whole device pixels; antialiasing reaches a pixel
    // past the content box.
    const double left = std::floor(std::max(x0 - 1, clip.x)),
                 top = std::floor(std::max(y0 - 1, clip.y));
    const double right = std::ceil(std::min(x1 + 1, clip.right())),
                 bottom = std::ceil(std::min(y1 + 1, clip.bottom()));
    if (!(right > left && bottom > top)) return false;
    key.matrix = toDevice;
    key.left = int(left);
    key.top = int(top);
    key.w = int(right - left);
    key.h = int(bottom - top);
    key.quality = q;
    key.antialias = antialias;
    key.children.clear();
    for (const auto& c : children())
        key.children.push_back({c.get(), c->localMatrix(), c->alpha, c->visible});
    return true;
}

bool StaticLayer::coversOpaquely(const Matrix& toDevice, const Rect& clip, RenderQuality q) const {
    if (!image_ || !opaque_) return false;
    const cairo_matrix_t m{toDevice.a, toDevice.b,  toDevice.c,
                           toDevice.d, toDevice.tx, toDevice.ty};
    Key now;
    // There is no cairo context to ask here, so the image's own antialias setting is used. The box
    // in `now` is not compared; instead the stored box must contain the whole clip.
    if (!keyFor(m, clip, q, key_.antialias, now)) return false;
    // The transform comes here through a different chain of products than cairo's own: a last
    // bit of difference is the same place.
    constexpr double eps = 1e-9;
    const cairo_matrix_t& k = key_.matrix;
    const bool samePlace = std::abs(m.xx - k.xx) < eps && std::abs(m.yx - k.yx) < eps &&
                           std::abs(m.xy - k.xy) < eps && std::abs(m.yy - k.yy) < eps &&
                           std::abs(m.x0 - k.x0) < eps && std::abs(m.y0 - k.y0) < eps;
    return samePlace && now.quality == key_.quality && now.children == key_.children &&
           key_.left <= clip.x && key_.top <= clip.y && key_.left + key_.w >= clip.right() &&
           key_.top + key_.h >= clip.bottom();
}

void StaticLayer::render(RenderContext& ctx) const {
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    Key key;
    if (!keyFor(m, ctx.deviceClip(), ctx.quality(), cairo_get_antialias(cr), key)) return;
    if (!image_ || !(key == key_)) prepare(ctx, key);

    cairo_save(cr);
    // The image is already in device pixels, so the layer's transform must not be applied a second
    // time.
    cairo_identity_matrix(cr);
    // Opaque art replaces what lies below: a copy, not a blend.
    if (opaque_) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image_, key_.left, key_.top);
    cairo_rectangle(cr, key_.left, key_.top, key_.w, key_.h);
    cairo_fill(cr);
    cairo_restore(cr);
}

void StaticLayer::prepare(RenderContext& ctx, const Key& key) const {
    if (image_ && (cairo_image_surface_get_width(image_) != key.w ||
                   cairo_image_surface_get_height(image_) != key.h)) {
        cairo_surface_destroy(image_);
        image_ = nullptr;
    }
    if (!image_) image_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, key.w, key.h);
    cairo_t* icr = cairo_create(image_);
    // A surface of unchanged size is reused and still holds the previous drawing, which would show
    // through transparent parts.
    cairo_set_operator(icr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(icr);
    cairo_set_operator(icr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(icr, key.antialias);
    cairo_matrix_t local = key.matrix;
    // Moves device pixel (left, top) to image pixel (0, 0): with x0 = 100 and left = 99, drawing
    // starts from x0 = 1.
    local.x0 -= key.left;
    local.y0 -= key.top;
    cairo_set_matrix(icr, &local);
    RenderContext inner(icr, ctx.quality(), ctx.purpose());
    // The qualified call draws the children; a plain render() would dispatch back to this class
    // and recurse.
    Group::render(inner);
    cairo_destroy(icr);
    opaque_ = everyPixelOpaque(image_);
    key_ = key;
}

}  // namespace rt

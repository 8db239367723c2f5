/*
 * Backs BitmapData with a cairo image surface, filled with one colour at the start and released
 * with the object. Both draw overloads paint through a short-lived cairo context and then raise a
 * counter stored on the surface, by which bitmapVersion lets a caller notice changed content.
 * Pixels are read straight from the surface's memory.
 */
#include <cairo.h>

#include <algorithm>

#include "runtime/bitmap_version.h"
#include "runtime/display.h"
#include "runtime/renderer.h"

namespace rt {

namespace {

cairo_surface_t* asSurface(void* s) {
    return static_cast<cairo_surface_t*>(s);
}

void setMatrix(cairo_t* cr, const Matrix& m) {
    const cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr, &cm);
}

// Cairo puts a context into an error state when it is given a matrix that has no inverse, so the
// draw methods leave early, with the version unchanged.
bool invertible(const Matrix& m) {
    return m.a * m.d - m.b * m.c != 0;
}

// The version lives on the cairo surface itself, which every drawing into the bitmap goes through.
const cairo_user_data_key_t versionKey{};

void touch(void* surface) {
    auto* s = asSurface(surface);
    // The count is stored as the pointer value itself, so there is nothing to free. A surface
    // without the entry yields null, which makes a new bitmap version 0.
    const auto v = reinterpret_cast<std::uintptr_t>(cairo_surface_get_user_data(s, &versionKey));
    cairo_surface_set_user_data(s, &versionKey, reinterpret_cast<void*>(v + 1), nullptr);
}

}  // namespace

std::uint64_t bitmapVersion(const BitmapData& bitmap) {
    return reinterpret_cast<std::uintptr_t>(
        cairo_surface_get_user_data(asSurface(bitmap.surface()), &versionKey));
}

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t argb)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      transparent_(transparent),
      surface_(cairo_image_surface_create(transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                          width_, height_)) {
    cairo_t* cr = cairo_create(asSurface(surface_));
    // An opaque bitmap ignores the alpha byte of argb.
    const double a = transparent ? ((argb >> 24) & 0xFF) / 255.0 : 1.0;
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, a);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}

BitmapData::~BitmapData() {
    cairo_surface_destroy(asSurface(surface_));
}

void BitmapData::draw(const DisplayObject& source, const Matrix& m, bool smoothing) {
    if (!invertible(m)) return;
    cairo_t* cr = cairo_create(asSurface(surface_));
    setMatrix(cr, m);
    // Vector content is always antialiased; `smoothing` concerns bitmaps, and the display tree's
    // bitmaps carry their own smoothing flags.
    (void)smoothing;
    RenderContext ctx(cr, RenderQuality::High);
    // The source's own position, rotation, scale and alpha are left out, as a snapshot of the
    // object's content takes them from `m` alone.
    source.render(ctx);
    cairo_destroy(cr);
    touch(surface_);
}

void BitmapData::draw(const BitmapData& source, const Matrix& m, bool smoothing) {
    if (!invertible(m) || &source == this) return;
    cairo_t* cr = cairo_create(asSurface(surface_));
    setMatrix(cr, m);
    // Cairo ties the source to the matrix in force at this call, so setMatrix has to come first;
    // the filter belongs to this source and can only be set after it.
    cairo_set_source_surface(cr, asSurface(source.surface_), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr),
                             smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    touch(surface_);
}

std::uint32_t BitmapData::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    cairo_surface_t* s = asSurface(surface_);
    // Finishes pending drawing before the memory is read directly.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    if (!data) return 0;
    const std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(
        data + y * cairo_image_surface_get_stride(s) + x * 4);
    // The top byte of an RGB24 pixel is unused and may hold anything, so it is replaced by full
    // alpha.
    if (!transparent_) return 0xFF000000u | (v & 0xFFFFFFu);
    const std::uint32_t a = v >> 24;
    if (a == 0) return 0;
    // Cairo keeps colours premultiplied by alpha.
    auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    // Adding a / 2 rounds to nearest: a stored 50 at alpha 100 gives (12750 + 50) / 100 = 128.
    return (a << 24) | (un((v >> 16) & 0xFF) << 16) | (un((v >> 8) & 0xFF) << 8) | un(v & 0xFF);
}

}  // namespace rt

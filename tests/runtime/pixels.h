#pragma once
// A small cairo canvas for drawing tests: render a tree, then probe pixels.

#include <cairo.h>

#include <cstdint>

#include "runtime/display.h"
#include "runtime/renderer.h"

class Canvas {
  public:
    Canvas(int w, int h) : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Canvas() { cairo_surface_destroy(surface_); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void fill(double r, double g, double b) {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    // Draws `root` (with its own transform) after scaling the canvas by `scale`.
    void draw(const rt::DisplayObject& root, double scale = 1,
              rt::RenderQuality q = rt::RenderQuality::High) {
        cairo_t* cr = cairo_create(surface_);
        cairo_scale(cr, scale, scale);
        rt::renderTree(cr, root, q);
        cairo_destroy(cr);
    }
    // 0xAARRGGBB, premultiplied as stored (probes use opaque backgrounds or only test alpha).
    std::uint32_t at(int x, int y) const {
        cairo_surface_flush(surface_);
        const unsigned char* d = cairo_image_surface_get_data(surface_);
        return *reinterpret_cast<const std::uint32_t*>(
            d + y * cairo_image_surface_get_stride(surface_) + x * 4);
    }
    static int red(std::uint32_t p) { return (p >> 16) & 0xFF; }
    static int green(std::uint32_t p) { return (p >> 8) & 0xFF; }
    static int blue(std::uint32_t p) { return p & 0xFF; }
    static int alpha(std::uint32_t p) { return p >> 24; }
    cairo_surface_t* surface() const { return surface_; }

  private:
    cairo_surface_t* surface_;
};

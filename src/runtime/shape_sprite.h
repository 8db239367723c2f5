#pragma once
// A shape drawn once into a screen-aligned bitmap and then copied while its on-screen transform
// stays the same. Bitmap-filled shapes (the level's pieces) are costly to draw turned, and most of
// them rest; a resting or only sliding piece is then a plain copy. While a shape keeps turning
// from one animation frame to the next, it is drawn straight to the screen the quick way and its
// bitmap is let go; the first frame it holds still, the bitmap is drawn again at full quality.
// A shape that lies outside the clip costs nothing.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/display.h"
#include "runtime/renderer.h"

namespace rt {

class ShapeSprite {
  public:
    // Draws the shape into `cr` with the current transform; `quick`: the shape is turning, so it
    // may take the cheaper way (nearest sampling of its bitmaps).
    using DrawShape = std::function<void(cairo_t* cr, bool quick)>;

    ShapeSprite() = default;
    ~ShapeSprite();
    ShapeSprite(const ShapeSprite&) = delete;
    ShapeSprite& operator=(const ShapeSprite&) = delete;

    // Draws the shape (its own coordinates' `bounds`, its fills' `textures`) into ctx through
    // `sprite`, redrawing it with `drawShape` when the transform, quality or a texture has
    // changed. Returns false, drawing nothing, when the shape is too large on screen to be worth
    // keeping.
    static bool draw(RenderContext& ctx, std::shared_ptr<ShapeSprite>& sprite, const Rect& bounds,
                     const std::vector<const BitmapData*>& textures, const DrawShape& drawShape);

  private:
    bool fits(const cairo_matrix_t& m, const Rect& bounds, RenderQuality q,
              const std::vector<const BitmapData*>& textures) const;
    void redraw(const cairo_matrix_t& m, int left, int top, int w, int h, cairo_antialias_t aa,
                RenderQuality q, const std::vector<const BitmapData*>& textures,
                const DrawShape& drawShape);

    cairo_surface_t* surface_ = nullptr;
    cairo_matrix_t matrix_{};  // the device matrix the bitmap was drawn with
    int left_ = 0, top_ = 0;   // the device pixel of its top-left corner at that matrix
    RenderQuality quality_ = RenderQuality::High;
    std::vector<std::pair<const BitmapData*, std::uint64_t>> textures_;
    // The device matrix of the last time the shape was shown, bitmap or not: whether it turned
    // since then tells a turning shape from one that has come to rest.
    cairo_matrix_t lastShown_{};
};

}  // namespace rt

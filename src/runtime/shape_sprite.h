#pragma once
// A shape drawn once into a screen-aligned bitmap and then copied while its on-screen transform
// stays the same. Bitmap-filled shapes (the level's pieces) are costly to draw turned, and most of
// them rest; a resting or only sliding piece is then a plain copy.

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
    ShapeSprite() = default;
    ~ShapeSprite();
    ShapeSprite(const ShapeSprite&) = delete;
    ShapeSprite& operator=(const ShapeSprite&) = delete;

    // Draws the shape (its own coordinates' `bounds`, its fills' `textures`) into ctx through
    // `sprite`, redrawing it with `draw` when the transform, quality or a texture has changed.
    // Returns false, drawing nothing, when the shape is too large on screen to be worth keeping.
    static bool draw(RenderContext& ctx, std::shared_ptr<ShapeSprite>& sprite, const Rect& bounds,
                     const std::vector<const BitmapData*>& textures,
                     const std::function<void(cairo_t*)>& drawShape);

  private:
    bool fits(const cairo_matrix_t& m, const Rect& bounds, RenderQuality q,
              const std::vector<const BitmapData*>& textures) const;

    cairo_surface_t* surface_ = nullptr;
    cairo_matrix_t matrix_{};  // the device matrix it was drawn with
    int left_ = 0, top_ = 0;   // the device pixel of its top-left corner at that matrix
    RenderQuality quality_ = RenderQuality::High;
    std::vector<std::pair<const BitmapData*, std::uint64_t>> textures_;
};

}  // namespace rt

#pragma once
// A layer of still art (a backdrop, ground tiles): its children are drawn once into one
// screen-aligned image, which later frames only copy. The image is drawn again when the layer's
// place on the screen, the clip, the drawing quality or one of its own children (added, removed,
// moved, turned, scaled, hidden or faded) changes; changes further down are not seen, so only
// art that holds still belongs in it. An image with no transparent pixel is copied over what lies
// below without blending, and what lies below it is then not drawn at all.

#include <cairo.h>

#include <vector>

#include "runtime/display.h"
#include "runtime/renderer.h"

namespace rt {

class StaticLayer : public Group {
  public:
    StaticLayer() = default;
    ~StaticLayer() override;

    void render(RenderContext& ctx) const override;
    // Yes once its image has been prepared for this very place, opaque and covering the clip.
    bool coversOpaquely(const Matrix& toDevice, const Rect& clip, RenderQuality q) const override;
    bool mayCoverOpaquely() const override { return image_ && opaque_; }

  private:
    struct ChildState {
        const DisplayObject* child;
        Matrix matrix;
        double alpha;
        bool visible;
        bool operator==(const ChildState& o) const;
    };
    struct Key {
        cairo_matrix_t matrix{};
        int left = 0, top = 0, w = 0, h = 0;
        RenderQuality quality = RenderQuality::High;
        cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
        std::vector<ChildState> children;
        bool operator==(const Key& o) const;
    };

    // What the image would be drawn for now; false when the clip shows nothing of the layer.
    bool keyFor(const cairo_matrix_t& toDevice, const Rect& clip, RenderQuality q,
                cairo_antialias_t antialias, Key& key) const;
    void prepare(RenderContext& ctx, const Key& key) const;

    // The prepared image and what it was drawn for (a cache: drawing fills it in).
    mutable cairo_surface_t* image_ = nullptr;
    mutable Key key_;
    mutable bool opaque_ = false;
};

}  // namespace rt

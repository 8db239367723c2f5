#pragma once
// Draws a display tree with cairo. Vector pictures are rendered by librsvg at the resolution the
// current transform needs and cached, so art stays crisp at every scale factor.

#include <cairo.h>

#include "runtime/display.h"

namespace rt {

enum class RenderQuality { High, Low };

class RenderContext {
  public:
    RenderContext(cairo_t* cr, RenderQuality quality) : cr_(cr), quality_(quality) {}
    cairo_t* cairo() const { return cr_; }
    RenderQuality quality() const { return quality_; }
    // Device pixels per unit of the current user space (for picking a raster resolution).
    double deviceScale() const;
    // Draws `obj` with its transform, alpha and visibility applied (used by Group for children).
    void drawObject(const DisplayObject& obj);

  private:
    cairo_t* cr_;
    RenderQuality quality_;
};

// Renders `root` into `cr`, whose user space is the stage's logical coordinates.
void renderTree(cairo_t* cr, const DisplayObject& root, RenderQuality quality);

// Writes a cairo image surface as PNG; returns false (and says why on stderr) on failure.
bool writePng(cairo_surface_t* surface, const std::string& path);

}  // namespace rt

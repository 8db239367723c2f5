#pragma once
// Draws a display tree with cairo. Vector pictures are rendered by librsvg at the resolution the
// current transform needs and cached, so art stays crisp at every scale factor.

#include <cairo.h>

#include "runtime/display.h"

namespace rt {

enum class RenderQuality { High, Low };

// What a drawing is for: a still picture (a snapshot: everything at full quality), or one of the
// running window's frames, where a shape that turned since the previous frame may be drawn a
// cheaper way until it rests (the eye cannot follow the detail of a turning piece anyway).
enum class RenderPurpose { Still, Animation };

class RenderContext {
  public:
    RenderContext(cairo_t* cr, RenderQuality quality, RenderPurpose purpose = RenderPurpose::Still)
        : cr_(cr), quality_(quality), purpose_(purpose) {}
    cairo_t* cairo() const { return cr_; }
    RenderQuality quality() const { return quality_; }
    RenderPurpose purpose() const { return purpose_; }
    // Device pixels per unit of the current user space (for picking a raster resolution).
    double deviceScale() const;
    // The current user space -> device pixels.
    Matrix deviceMatrix() const;
    // The box of device pixels that the clip lets through.
    Rect deviceClip() const;
    // Draws `obj` with its transform, alpha and visibility applied (used by Group for children).
    void drawObject(const DisplayObject& obj);

  private:
    cairo_t* cr_;
    RenderQuality quality_;
    RenderPurpose purpose_;
};

// Renders `root` into `cr`, whose user space is the stage's logical coordinates.
void renderTree(cairo_t* cr, const DisplayObject& root, RenderQuality quality,
                RenderPurpose purpose = RenderPurpose::Still);

// Writes a cairo image surface as PNG; returns false (and says why on stderr) on failure.
bool writePng(cairo_surface_t* surface, const std::string& path);

}  // namespace rt

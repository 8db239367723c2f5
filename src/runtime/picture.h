#pragma once
// A vector picture (an SVG file) and its rasters. Drawing an SVG every frame is far too slow for
// a level's ~45 pieces at 60 fps, so a picture is rasterised once per pixel scale it is shown at
// and then composited like any bitmap.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/renderer.h"

typedef struct _RsvgHandle RsvgHandle;

namespace rt {

class Picture {
  public:
    // Loaded once per file; nullptr when the file is missing or unreadable (said once on stderr).
    static std::shared_ptr<const Picture> fromFile(const std::string& path);
    // assets/pictures/<name>.svg
    static std::shared_ptr<const Picture> named(const std::string& name);

    Picture(RsvgHandle* handle, double width, double height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The logical size: the SVG's width and height in px.
    double width() const { return w_; }
    double height() const { return h_; }

    // Draws the picture into the box (0, 0, width, height) of the current user space.
    void draw(cairo_t* cr) const;

    // How many rasters are held (tests check that drawing reuses them).
    size_t rasterCount() const { return rasters_.size(); }

  private:
    struct Raster {
        double scale;
        cairo_surface_t* surface;
        std::uint64_t lastUse;
    };
    const Raster& rasterFor(double scale) const;

    RsvgHandle* handle_;
    double w_, h_;
    mutable std::vector<Raster> rasters_;
};

}  // namespace rt

#include "runtime/picture.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "runtime/assets.h"
#include "runtime/warn_once.h"

namespace rt {

namespace {

// A raster this much larger than needed is still used (a slight downscale is invisible); beyond
// it a new one is made. Keeps a scale animation from rasterising on every frame.
constexpr double kReuseSlack = 1.06;
// Rasters are made at scales rounded up to 1/64: the common scales (1, 1.5, 2.25 ...) come out
// exact, so static art is composited 1:1.
constexpr double kScaleStep = 64;
constexpr size_t kRastersPerPicture = 3;
constexpr double kMaxRasterSide = 4096;

std::uint64_t useCounter = 0;

std::shared_ptr<const Picture> load(const std::string& path) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        warnOnce("picture:" + path, "cannot load picture " + path + " (" +
                                        (error ? error->message : "unknown error") + ")");
        if (error) g_error_free(error);
        return nullptr;
    }
    rsvg_handle_set_dpi(handle, 96);
    double w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        // No absolute width/height: fall back to the viewBox, which is in px.
        gboolean hasW, hasH, hasViewBox;
        RsvgLength lw, lh;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &lw, &hasH, &lh, &hasViewBox, &viewBox);
        if (hasViewBox) {
            w = viewBox.width;
            h = viewBox.height;
        }
    }
    if (!(w > 0 && h > 0)) {
        warnOnce("picture:" + path, "picture " + path + " has no size; it is not drawn");
        g_object_unref(handle);
        return nullptr;
    }
    return std::make_shared<Picture>(handle, w, h);
}

}  // namespace

std::shared_ptr<const Picture> Picture::fromFile(const std::string& path) {
    // Failures are cached too, so a missing file is looked for once.
    static std::map<std::string, std::shared_ptr<const Picture>> cache;
    auto it = cache.find(path);
    if (it == cache.end()) it = cache.emplace(path, load(path)).first;
    return it->second;
}

std::shared_ptr<const Picture> Picture::named(const std::string& name) {
    // By name, to spare building the path for every picture on every frame; a new asset
    // directory starts the table afresh.
    static std::string dir;
    static std::map<std::string, std::shared_ptr<const Picture>, std::less<>> byName;
    if (dir != assetDir()) {
        dir = assetDir();
        byName.clear();
    }
    auto it = byName.find(name);
    if (it == byName.end()) it = byName.emplace(name, fromFile(picturePath(name))).first;
    return it->second;
}

Picture::Picture(RsvgHandle* handle, double width, double height)
    : handle_(handle), w_(width), h_(height) {}

Picture::~Picture() {
    for (auto& r : rasters_) cairo_surface_destroy(r.surface);
    g_object_unref(handle_);
}

const Picture::Raster& Picture::rasterFor(double scale) const {
    ++useCounter;
    const Raster* best = nullptr;
    for (auto& r : rasters_)
        if (r.scale >= scale && r.scale <= scale * kReuseSlack && (!best || r.scale < best->scale))
            best = &r;
    if (best) {
        const_cast<Raster*>(best)->lastUse = useCounter;
        return *best;
    }
    if (rasters_.size() >= kRastersPerPicture) {
        auto oldest = std::min_element(rasters_.begin(), rasters_.end(),
                                       [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
        cairo_surface_destroy(oldest->surface);
        rasters_.erase(oldest);
    }
    const double q = std::ceil(scale * kScaleStep) / kScaleStep;
    const int pw = std::max(1, int(std::ceil(w_ * q))), ph = std::max(1, int(std::ceil(h_ * q)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, q, q);
    const RsvgRectangle viewport{0, 0, w_, h_};
    GError* error = nullptr;
    if (!rsvg_handle_render_document(handle_, cr, &viewport, &error)) {
        warnOnce("render:" + std::to_string(reinterpret_cast<std::uintptr_t>(this)),
                 std::string("cannot draw a picture (") +
                     (error ? error->message : "unknown error") + ")");
        if (error) g_error_free(error);
    }
    cairo_destroy(cr);
    rasters_.push_back({q, surface, useCounter});
    return rasters_.back();
}

void Picture::draw(cairo_t* cr) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Enough pixels for the more stretched of the two axes.
    double scale = std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    if (!std::isfinite(scale) || scale <= 0) return;
    scale = std::min(scale, kMaxRasterSide / std::max(w_, h_));
    const Raster& raster = rasterFor(scale);

    cairo_save(cr);
    cairo_scale(cr, 1 / raster.scale, 1 / raster.scale);
    cairo_get_matrix(cr, &m);
    const bool oneToOne = std::abs(m.xx - 1) < 1e-9 && std::abs(m.yy - 1) < 1e-9 &&
                          std::abs(m.xy) < 1e-12 && std::abs(m.yx) < 1e-12;
    if (oneToOne) {
        // Shown at exactly its raster's scale: snap to whole pixels and copy, which is both
        // crisp and the fastest path.
        m.x0 = std::round(m.x0);
        m.y0 = std::round(m.y0);
        cairo_set_matrix(cr, &m);
    }
    // A picture stretched unevenly is rasterised for its longer axis and shrunk along the other:
    // only then is the costlier filter worth it.
    const double minAxis = std::min(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    const cairo_filter_t filter = oneToOne         ? CAIRO_FILTER_NEAREST
                                  : minAxis < 0.75 ? CAIRO_FILTER_GOOD
                                                   : CAIRO_FILTER_BILINEAR;
    cairo_set_source_surface(cr, raster.surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace rt

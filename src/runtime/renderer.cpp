#include "runtime/renderer.h"

#include <cmath>

#include "runtime/operator_log.h"

namespace rt {

namespace {

bool finite(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Limits cairo's group surface to the object's own extent: an unclipped group is the size of the
// whole target, which for a small faded button would cost a full-screen allocation and blend.
void clipToBounds(cairo_t* cr, const DisplayObject& obj) {
    const Rect b = obj.contentBounds();
    if (b.empty()) return;
    double x0 = b.x, y0 = b.y, x1 = b.right(), y1 = b.bottom();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    double x2 = b.x, y2 = b.bottom(), x3 = b.right(), y3 = b.y;
    cairo_user_to_device(cr, &x2, &y2);
    cairo_user_to_device(cr, &x3, &y3);
    // Outlines and antialiasing reach a little past the content box.
    constexpr double pad = 2;
    const double left = std::fmin(std::fmin(x0, x1), std::fmin(x2, x3)) - pad;
    const double top = std::fmin(std::fmin(y0, y1), std::fmin(y2, y3)) - pad;
    const double right = std::fmax(std::fmax(x0, x1), std::fmax(x2, x3)) + pad;
    const double bottom = std::fmax(std::fmax(y0, y1), std::fmax(y2, y3)) + pad;
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, std::floor(left), std::floor(top), std::ceil(right) - std::floor(left),
                    std::ceil(bottom) - std::floor(top));
    cairo_clip(cr);
    cairo_set_matrix(cr, &saved);
}

}  // namespace

double RenderContext::deviceScale() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return std::fmax(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
}

Matrix RenderContext::deviceMatrix() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

Rect RenderContext::deviceClip() const {
    double x0, y0, x1, y1;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_restore(cr_);
    return {x0, y0, x1 - x0, y1 - y0};
}

void RenderContext::drawObject(const DisplayObject& obj) {
    if (!obj.visible || !(obj.alpha > 0)) return;
    const Matrix m = obj.localMatrix();
    // A scale of 0 (or a NaN from a runaway body) would put cairo into a permanent error state
    // and blank the rest of the frame; such an object shows nothing anyway.
    if (!finite(m) || m.a * m.d - m.b * m.c == 0) return;
    cairo_save(cr_);
    const cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_transform(cr_, &cm);
    if (obj.alpha < 1) {
        clipToBounds(cr_, obj);
        cairo_push_group(cr_);
        obj.render(*this);
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, obj.alpha);
    } else {
        obj.render(*this);
    }
    cairo_restore(cr_);
}

void renderTree(cairo_t* cr, const DisplayObject& root, RenderQuality quality,
                RenderPurpose purpose) {
    cairo_save(cr);
    cairo_set_antialias(
        cr, quality == RenderQuality::Low ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_DEFAULT);
    RenderContext ctx(cr, quality, purpose);
    ctx.drawObject(root);
    cairo_restore(cr);
}

bool writePng(cairo_surface_t* surface, const std::string& path) {
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    if (status == CAIRO_STATUS_SUCCESS) return true;
    tellOperator("cannot write " + path + " (" + cairo_status_to_string(status) + ")");
    return false;
}

}  // namespace rt

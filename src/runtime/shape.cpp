#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/display.h"
#include "runtime/renderer.h"
#include "runtime/shape_sprite.h"
#include "runtime/texture_sampler.h"

namespace rt {

namespace {

using Cmd = Shape::Command;

void setColor(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, alpha);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Replays the commands as paths. The path built since the last fill change is handed to `flush`
// with the fill and the outline in effect: a fill covers what was drawn between beginFill and
// endFill (each contour closed), the outline is the line style current when the path is flushed,
// and a line style change outside a fill ends the path drawn so far.
template <class Flush>
void replay(cairo_t* cr, const std::vector<Cmd>& commands, Flush&& flush) {
    const Cmd* fill = nullptr;
    const Cmd* line = nullptr;
    bool hasPath = false;
    auto done = [&] {
        if (!hasPath) return;
        if (fill) cairo_close_path(cr);
        flush(fill, line);
        cairo_new_path(cr);
        hasPath = false;
    };
    cairo_new_path(cr);
    for (const Cmd& c : commands) {
        switch (c.kind) {
            case Cmd::LineStyle:
                if (!fill) done();
                line = c.v[0] < 0 ? nullptr : &c;
                break;
            case Cmd::Fill:
            case Cmd::BitmapFill:
                done();
                fill = &c;
                break;
            case Cmd::EndFill:
                done();
                fill = nullptr;
                break;
            case Cmd::MoveTo:
                if (fill && cairo_has_current_point(cr)) cairo_close_path(cr);
                cairo_move_to(cr, c.v[0], c.v[1]);
                hasPath = true;
                break;
            case Cmd::LineTo:
                // The pen starts at the origin.
                if (!cairo_has_current_point(cr)) cairo_move_to(cr, 0, 0);
                cairo_line_to(cr, c.v[0], c.v[1]);
                hasPath = true;
                break;
            case Cmd::Rect:
                cairo_rectangle(cr, c.v[0], c.v[1], c.v[2], c.v[3]);
                hasPath = true;
                break;
            case Cmd::RoundRect:
                roundRect(cr, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4]);
                hasPath = true;
                break;
            case Cmd::Circle:
                cairo_new_sub_path(cr);
                cairo_arc(cr, c.v[0], c.v[1], c.v[2], 0, 2 * M_PI);
                cairo_close_path(cr);
                hasPath = true;
                break;
        }
    }
    done();
}

void setBitmapSource(cairo_t* cr, const Cmd& fill, RenderQuality quality) {
    cairo_matrix_t m{fill.matrix.a, fill.matrix.b,  fill.matrix.c,
                     fill.matrix.d, fill.matrix.tx, fill.matrix.ty};
    // The command maps bitmap pixels to shape coordinates; a cairo pattern wants the reverse.
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    cairo_pattern_t* p =
        cairo_pattern_create_for_surface(static_cast<cairo_surface_t*>(fill.bitmap->surface()));
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_extend(p, fill.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, !fill.smooth                    ? CAIRO_FILTER_NEAREST
                                : quality == RenderQuality::Low ? CAIRO_FILTER_BILINEAR
                                                                : CAIRO_FILTER_GOOD);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// The columns that each of the h rows from device pixel (left, top) down may cover, found from the
// current path's edges: a turned piece fills about half of its box, so sampling only these spans
// halves the work.
std::vector<std::pair<int, int>> rowSpans(cairo_t* cr, int left, int top, int h) {
    std::vector<std::pair<double, double>> range(size_t(h), {INFINITY, -INFINITY});
    auto edge = [&](double px, double py, double qx, double qy) {
        const double lo = std::min(py, qy), hi = std::max(py, qy);
        const int first = std::max(0, int(std::floor(lo)) - top);
        const int last = std::min(h - 1, int(std::ceil(hi)) - 1 - top);
        for (int r = first; r <= last; ++r) {
            // The edge's x where it enters and leaves this row (both ends when it is level).
            double xa = px, xb = qx;
            if (hi > lo) {
                const double ya = std::max(lo, double(top + r)),
                             yb = std::min(hi, double(top + r + 1));
                xa = px + (qx - px) * (ya - py) / (qy - py);
                xb = px + (qx - px) * (yb - py) / (qy - py);
            }
            auto& [mn, mx] = range[size_t(r)];
            mn = std::min({mn, xa, xb});
            mx = std::max({mx, xa, xb});
        }
    };
    cairo_path_t* path = cairo_copy_path_flat(cr);
    double sx = 0, sy = 0, cx = 0, cy = 0;
    bool open = false;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& d = path->data[i];
        switch (d.header.type) {
            case CAIRO_PATH_MOVE_TO:
                if (open) edge(cx, cy, sx, sy);  // a fill closes every contour
                sx = cx = d.header.length > 1 ? path->data[i + 1].point.x : 0;
                sy = cy = d.header.length > 1 ? path->data[i + 1].point.y : 0;
                open = true;
                break;
            case CAIRO_PATH_LINE_TO:
                edge(cx, cy, path->data[i + 1].point.x, path->data[i + 1].point.y);
                cx = path->data[i + 1].point.x;
                cy = path->data[i + 1].point.y;
                break;
            case CAIRO_PATH_CLOSE_PATH:
                edge(cx, cy, sx, sy);
                cx = sx;
                cy = sy;
                break;
            default:
                break;
        }
    }
    if (open) edge(cx, cy, sx, sy);
    cairo_path_destroy(path);
    std::vector<std::pair<int, int>> spans(size_t(h), {0, 0});
    for (size_t r = 0; r < spans.size(); ++r)
        if (range[r].first <= range[r].second)
            spans[r] = {int(std::floor(range[r].first)) - left,
                        int(std::ceil(range[r].second)) - left};
    return spans;
}

// Fills the current path with a bitmap, sampled by texture_sampler into a screen-aligned buffer
// that cairo then only has to copy. Falls back to cairo's own pattern where the sampler does not
// apply: a strongly shrunk smoothed bitmap (cairo filters it better) or an unusual transform.
// `quick` (a turning shape): nearest sampling even for a smoothed bitmap.
void fillWithBitmap(cairo_t* cr, const Cmd& fill, RenderQuality quality, bool quick) {
    auto* surface = static_cast<cairo_surface_t*>(fill.bitmap->surface());
    const bool bilinear = fill.smooth && !quick;
    cairo_matrix_t toTexture;
    cairo_get_matrix(cr, &toTexture);
    cairo_matrix_t pattern{fill.matrix.a, fill.matrix.b,  fill.matrix.c,
                           fill.matrix.d, fill.matrix.tx, fill.matrix.ty};
    bool sampled = false;
    if (cairo_matrix_invert(&toTexture) == CAIRO_STATUS_SUCCESS &&
        cairo_matrix_invert(&pattern) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_matrix_multiply(&toTexture, &toTexture, &pattern);  // device -> user -> texture
        const double shrink = std::max(std::hypot(toTexture.xx, toTexture.yx),
                                       std::hypot(toTexture.xy, toTexture.yy));
        if (!(bilinear && quality == RenderQuality::High && shrink > 1 / 0.75)) {
            cairo_save(cr);
            cairo_identity_matrix(cr);
            double x0, y0, x1, y1, cx0, cy0, cx1, cy1;
            cairo_path_extents(cr, &x0, &y0, &x1, &y1);
            cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
            const int left = int(std::floor(std::max(x0, cx0))),
                      top = int(std::floor(std::max(y0, cy0)));
            const int right = int(std::ceil(std::min(x1, cx1))),
                      bottom = int(std::ceil(std::min(y1, cy1)));
            if (right <= left || bottom <= top) {
                sampled = true;  // nothing of it is visible
            } else {
                static std::vector<std::uint32_t> buffer;
                const int w = right - left, h = bottom - top;
                buffer.resize(size_t(w) * size_t(h));
                cairo_surface_flush(surface);
                const TextureView view{
                    reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface)),
                    cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
                    cairo_image_surface_get_stride(surface) / 4,
                    cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24};
                if (sampleTexture(view, toTexture, fill.repeat, bilinear, buffer.data(), w, left,
                                  top, w, h, rowSpans(cr, left, top, h))) {
                    cairo_surface_t* image = cairo_image_surface_create_for_data(
                        reinterpret_cast<unsigned char*>(buffer.data()), CAIRO_FORMAT_ARGB32, w, h,
                        w * 4);
                    cairo_set_source_surface(cr, image, left, top);
                    cairo_fill_preserve(cr);
                    // Let go of the buffer before the next fill reuses it.
                    cairo_set_source_rgb(cr, 0, 0, 0);
                    cairo_surface_destroy(image);
                    sampled = true;
                }
            }
            cairo_restore(cr);
        }
    }
    if (!sampled) {
        setBitmapSource(cr, fill, quality);
        cairo_fill_preserve(cr);
    }
}

void stroke(cairo_t* cr, const Cmd& line) {
    setColor(cr, line.color, line.v[1]);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (line.v[0] == 0) {
        // A hairline: one device pixel wide whatever the transform. Cairo keeps the path in
        // device space, so stroking it under the identity gives exactly that pen.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, 1);
        cairo_stroke_preserve(cr);
        cairo_restore(cr);
    } else {
        cairo_set_line_width(cr, line.v[0]);
        cairo_stroke_preserve(cr);
    }
}

Cmd command(Cmd::Kind kind) {
    Cmd c;
    c.kind = kind;
    return c;
}

// A scratch context for hit tests (one thread draws and hit-tests).
cairo_t* scratch() {
    static cairo_t* cr = [] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* c = cairo_create(s);
        cairo_surface_destroy(s);
        return c;
    }();
    return cr;
}

}  // namespace

void Shape::clear() {
    sprite_.reset();
    commands_.clear();
}

void Shape::lineStyle(double thickness, std::uint32_t rgb, double alpha) {
    sprite_.reset();
    Command c = command(Command::LineStyle);
    c.v[0] = thickness;
    c.v[1] = alpha;
    c.color = rgb;
    commands_.push_back(std::move(c));
}

void Shape::beginFill(std::uint32_t rgb, double alpha) {
    sprite_.reset();
    Command c = command(Command::Fill);
    c.v[0] = alpha;
    c.color = rgb;
    commands_.push_back(std::move(c));
}

void Shape::beginBitmapFill(BitmapPtr bitmap, const Matrix& m, bool repeat, bool smooth) {
    sprite_.reset();
    if (!bitmap) return;
    Command c = command(Command::BitmapFill);
    c.bitmap = std::move(bitmap);
    c.matrix = m;
    c.repeat = repeat;
    c.smooth = smooth;
    commands_.push_back(std::move(c));
}

void Shape::endFill() {
    sprite_.reset();
    commands_.push_back(command(Command::EndFill));
}

void Shape::moveTo(double x, double y) {
    sprite_.reset();
    Command c = command(Command::MoveTo);
    c.v[0] = x;
    c.v[1] = y;
    commands_.push_back(std::move(c));
}

void Shape::lineTo(double x, double y) {
    sprite_.reset();
    Command c = command(Command::LineTo);
    c.v[0] = x;
    c.v[1] = y;
    commands_.push_back(std::move(c));
}

void Shape::drawRect(double x, double y, double w, double h) {
    sprite_.reset();
    Command c = command(Command::Rect);
    c.v[0] = x, c.v[1] = y, c.v[2] = w, c.v[3] = h;
    commands_.push_back(std::move(c));
}

void Shape::drawRoundRect(double x, double y, double w, double h, double radius) {
    sprite_.reset();
    Command c = command(Command::RoundRect);
    c.v[0] = x, c.v[1] = y, c.v[2] = w, c.v[3] = h, c.v[4] = radius;
    commands_.push_back(std::move(c));
}

void Shape::drawCircle(double cx, double cy, double r) {
    sprite_.reset();
    Command c = command(Command::Circle);
    c.v[0] = cx, c.v[1] = cy, c.v[2] = r;
    commands_.push_back(std::move(c));
}

Rect Shape::contentBounds() const {
    // From the geometry alone: bounds are asked for by hit tests and layouts, often per frame.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto add = [&](double xa, double ya, double xb, double yb) {
        x0 = std::min({x0, xa, xb});
        y0 = std::min({y0, ya, yb});
        x1 = std::max({x1, xa, xb});
        y1 = std::max({y1, ya, yb});
    };
    double pen = 0;  // the widest outline in effect, reaching half its width past the path
    double lineWidth = -1;
    bool penAtOrigin = true;
    auto stroked = [&] { pen = std::max(pen, lineWidth); };
    for (const Command& c : commands_) {
        switch (c.kind) {
            case Command::LineStyle:
                lineWidth = c.v[0];
                break;
            case Command::MoveTo:
                add(c.v[0], c.v[1], c.v[0], c.v[1]);
                penAtOrigin = false;
                break;
            case Command::LineTo:
                if (penAtOrigin) add(0, 0, 0, 0);
                penAtOrigin = false;
                add(c.v[0], c.v[1], c.v[0], c.v[1]);
                stroked();
                break;
            case Command::Rect:
            case Command::RoundRect:
                add(c.v[0], c.v[1], c.v[0] + c.v[2], c.v[1] + c.v[3]);
                stroked();
                break;
            case Command::Circle:
                add(c.v[0] - c.v[2], c.v[1] - c.v[2], c.v[0] + c.v[2], c.v[1] + c.v[2]);
                stroked();
                break;
            default:
                break;
        }
    }
    if (x0 > x1) return {};
    const double half = pen / 2;
    return {x0 - half, y0 - half, x1 - x0 + pen, y1 - y0 + pen};
}

bool Shape::hitsLocal(Point p) const {
    if (!contentBounds().contains(p)) return false;
    cairo_t* cr = scratch();
    bool hit = false;
    replay(cr, commands_, [&](const Command* fill, const Command* line) {
        if (hit) return;
        if (fill) {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            hit = cairo_in_fill(cr, p.x, p.y);
        }
        if (!hit && line) {
            // A hairline is a pixel wide at scale 1, which is what a tap can be expected to find.
            cairo_set_line_width(cr, std::max(line->v[0], 1.0));
            hit = cairo_in_stroke(cr, p.x, p.y);
        }
    });
    cairo_new_path(cr);
    return hit;
}

void Shape::render(RenderContext& ctx) const {
    auto draw = [&](cairo_t* cr, bool quick) {
        cairo_save(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        replay(cr, commands_, [&](const Command* fill, const Command* line) {
            if (fill && fill->kind == Command::BitmapFill) {
                fillWithBitmap(cr, *fill, ctx.quality(), quick);
            } else if (fill) {
                setColor(cr, fill->color, fill->v[0]);
                cairo_fill_preserve(cr);
            }
            if (line) stroke(cr, *line);
        });
        cairo_restore(cr);
    };
    std::vector<const BitmapData*> textures;
    for (const Command& c : commands_)
        if (c.kind == Command::BitmapFill) textures.push_back(c.bitmap.get());
    // Only bitmap fills are worth a sprite: they are the costly ones to draw turned, and the
    // shapes that use them (the pieces) are drawn once and then only moved.
    if (!textures.empty() && ShapeSprite::draw(ctx, sprite_, contentBounds(), textures, draw))
        return;
    draw(ctx.cairo(), false);
}

}  // namespace rt

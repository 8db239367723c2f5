#include <pango/pangocairo.h>

#include <cmath>
#include <list>
#include <unordered_map>

#include "runtime/assets.h"
#include "runtime/display.h"
#include "runtime/renderer.h"

namespace rt {

namespace {

// Layouts are made once per text and style and kept for reuse: laying text out is the costly part
// of drawing it, and a screen's labels rarely change between frames.
class LayoutCache {
  public:
    PangoLayout* get(const Label& l) {
        const std::string family = fontFamily(l.font == FontRole::Display);
        std::string key = l.text;
        key += '\x1f' + family + '\x1f' + std::to_string(l.fontSize) + '\x1f' +
               std::to_string(l.bold) + std::to_string(int(l.align)) + '\x1f' +
               std::to_string(l.wrapWidth) + '\x1f' + std::to_string(l.fitWidth);
        if (auto it = map_.find(key); it != map_.end()) {
            lru_.splice(lru_.begin(), lru_, it->second);
            return it->second->second;
        }
        PangoLayout* layout = make(l, family);
        lru_.emplace_front(key, layout);
        map_[key] = lru_.begin();
        if (lru_.size() > kCapacity) {
            g_object_unref(lru_.back().second);
            map_.erase(lru_.back().first);
            lru_.pop_back();
        }
        return layout;
    }

  private:
    static constexpr size_t kCapacity = 256;

    PangoContext* context() {
        if (!context_) {
            context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
            // No hinting: a layout then measures the same at every scale, so one cached layout
            // serves every transform and text scales smoothly with the screen.
            cairo_font_options_t* o = cairo_font_options_create();
            cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
            pango_cairo_context_set_font_options(context_, o);
            cairo_font_options_destroy(o);
        }
        return context_;
    }

    PangoLayout* make(const Label& l, const std::string& family) {
        PangoLayout* layout = pango_layout_new(context());
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, family.c_str());
        pango_font_description_set_absolute_size(desc, std::max(l.fontSize, 1.0) * PANGO_SCALE);
        pango_font_description_set_weight(desc, l.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        if (l.wrapWidth > 0) {
            pango_layout_set_width(layout, int(l.wrapWidth * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        } else if (l.fitWidth > 0) {
            // Pango shortens at a cluster boundary, never inside a letter or an emoji.
            pango_layout_set_width(layout, int(l.fitWidth * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
        pango_layout_set_alignment(layout, l.align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                           : l.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                         : PANGO_ALIGN_LEFT);
        pango_layout_set_text(layout, l.text.c_str(), int(l.text.size()));
        return layout;
    }

    PangoContext* context_ = nullptr;
    std::list<std::pair<std::string, PangoLayout*>> lru_;
    std::unordered_map<std::string, std::list<std::pair<std::string, PangoLayout*>>::iterator> map_;
};

LayoutCache& layouts() {
    static LayoutCache cache;
    return cache;
}

double outlineWidth(const Label& l) {
    return std::max(1.5, l.fontSize * 0.15);
}

// Where the layout's origin goes. A wrapped label aligns its lines inside its wrap width; a single
// line is anchored at the label's origin by its alignment (left edge, centre or right edge).
Rect layoutBox(const Label& l, PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double w = double(logical.width) / PANGO_SCALE, h = double(logical.height) / PANGO_SCALE;
    if (l.wrapWidth > 0) return {double(logical.x) / PANGO_SCALE, 0, w, h};
    const double x = l.align == TextAlign::Center ? -w / 2 : l.align == TextAlign::Right ? -w : 0;
    return {x, 0, w, h};
}

}  // namespace

bool Label::elided() const {
    return !text.empty() && pango_layout_is_ellipsized(layouts().get(*this));
}

Rect Label::contentBounds() const {
    if (text.empty()) return {};
    Rect b = layoutBox(*this, layouts().get(*this));
    if (outline) {
        const double o = outlineWidth(*this) / 2;
        b = {b.x - o, b.y - o, b.w + 2 * o, b.h + 2 * o};
    }
    return b;
}

void Label::render(RenderContext& ctx) const {
    if (text.empty()) return;
    PangoLayout* layout = layouts().get(*this);
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    const Rect box = layoutBox(*this, layout);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // The box is where the text's extent lies; the layout's own origin sits left of it by the
    // extent's offset (non-zero when wrapped lines are centred or right-aligned).
    const double originX = box.x - double(logical.x) / PANGO_SCALE;
    cairo_move_to(cr, originX, 0);
    if (outline) {
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
        cairo_set_line_width(cr, outlineWidth(*this));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_move_to(cr, originX, 0);
    }
    cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                         (color & 0xFF) / 255.0);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

}  // namespace rt

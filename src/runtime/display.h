#pragma once
// The display tree: groups draw their children in order, the last on top. Every object has a
// transform (x, y, rotation in degrees, scale), alpha and visibility. Hidden objects and objects
// with mouseEnabled == false take no taps; a tap goes to the topmost visible hit and then bubbles
// up through its ancestors' `click` signals.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/events.h"
#include "runtime/geometry.h"

namespace rt {

class Group;
class RenderContext;
enum class RenderQuality;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
  public:
    DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;
    virtual ~DisplayObject();

    double x = 0, y = 0;
    double rotation = 0;  // degrees, clockwise on screen (y grows downwards)
    double scaleX = 1, scaleY = 1;
    double alpha = 1;
    bool visible = true;
    // false: taps pass through this object (and its children) to what lies below.
    bool mouseEnabled = true;
    // The name that the headless runner and the tests use for this control ("drop", "img2" ...).
    std::string id;

    // A tap on this object or on one of its children.
    Signal<> click;

    Group* parent() const { return parent_; }
    void removeFromParent();

    // Own coordinates -> parent's.
    Matrix localMatrix() const;
    // Own coordinates -> stage (screen) coordinates.
    Matrix globalMatrix() const;
    Point localToGlobal(Point p) const { return globalMatrix().apply(p); }
    Point globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }

    // The content's extent in own coordinates, before this object's transform.
    virtual Rect contentBounds() const { return {}; }
    // The axis-aligned box around the transformed content, in stage coordinates.
    Rect stageBounds() const;
    // Content size times scale (what a layout calls width and height).
    double width() const { return contentBounds().w * scaleX; }
    double height() const { return contentBounds().h * scaleY; }

    // Whether a point in own coordinates hits this object's own content (children aside).
    virtual bool hitsLocal(Point p) const { return contentBounds().contains(p); }
    // Whether this object and all its ancestors are visible and it lies under the stage's root.
    bool visibleOnStage() const;

    // Draws own content (children are drawn by Group). The context's transform is this object's.
    virtual void render(RenderContext& ctx) const = 0;

    // Whether drawing this object through `toDevice` would paint every pixel of the device box
    // `clip` opaquely, so that nothing drawn before it could show. Only what knows its own pixels
    // (a prepared layer) answers yes.
    virtual bool coversOpaquely(const Matrix& toDevice, const Rect& clip, RenderQuality q) const {
        (void)toDevice, (void)clip, (void)q;
        return false;
    }
    // Whether coversOpaquely could ever say yes (asking it costs finding the device transform).
    virtual bool mayCoverOpaquely() const { return false; }

  private:
    friend class Group;
    Group* parent_ = nullptr;
};

using DisplayPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
  public:
    ~Group() override;
    // Adds on top; a child that is already here moves to the top. A child of another group moves.
    void addChild(const DisplayPtr& child);
    void addChildAt(const DisplayPtr& child, size_t index);
    void removeChild(const DisplayObject* child);
    void removeAllChildren();
    bool contains(const DisplayObject* child) const;
    size_t numChildren() const { return children_.size(); }
    const std::vector<DisplayPtr>& children() const { return children_; }

    // Union of own content and the children's transformed bounds, in own coordinates.
    Rect contentBounds() const override;
    bool hitsLocal(Point p) const override;
    // Draws own content and the children, leaving out what a child that covers the clip
    // opaquely would hide.
    void render(RenderContext& ctx) const override;
    bool coversOpaquely(const Matrix& toDevice, const Rect& clip, RenderQuality q) const override;
    bool mayCoverOpaquely() const override { return !children_.empty(); }

    // The topmost visible, mouse-enabled descendant (or this, where its own content is hit) under a
    // point given in this group's coordinates.
    DisplayObject* hitTest(Point p);

  protected:
    // Own content drawn below the children (views with a background override it).
    virtual Rect ownBounds() const { return {}; }
    virtual void renderOwn(RenderContext&) const {}

  private:
    std::vector<DisplayPtr> children_;
};

// Pixel data: a surface with an alpha channel or an opaque one. New bitmaps start filled with
// opaque white, as the piece textures rely on.
class BitmapData {
  public:
    BitmapData(int width, int height, bool transparent = true, std::uint32_t argb = 0xFFFFFFFF);
    ~BitmapData();
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }

    // Draws a display object (a clip, a picture...) through `m` (identity: its registration point
    // at the bitmap's top-left corner, unscaled), the object's own transform left out.
    void draw(const DisplayObject& source, const Matrix& m = {}, bool smoothing = true);
    // Draws another bitmap through a transform.
    void draw(const BitmapData& source, const Matrix& m, bool smoothing);
    std::uint32_t pixel(int x, int y) const;  // 0xAARRGGBB, unpremultiplied

    // The cairo surface behind it (renderer use).
    void* surface() const { return surface_; }

  private:
    int width_, height_;
    bool transparent_;
    void* surface_;  // cairo_surface_t*
};

using BitmapPtr = std::shared_ptr<BitmapData>;

class ShapeSprite;

// Vector drawing commands, replayed on every render.
class Shape : public DisplayObject {
  public:
    void clear();
    // thickness 0 is a hairline: one screen pixel at any scale. Negative thickness: no outline.
    void lineStyle(double thickness, std::uint32_t rgb = 0, double alpha = 1);
    void beginFill(std::uint32_t rgb, double alpha = 1);
    // `m` maps bitmap pixels into this shape's coordinates.
    void beginBitmapFill(BitmapPtr bitmap, const Matrix& m, bool repeat, bool smooth);
    void endFill();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double radius);
    void drawCircle(double cx, double cy, double r);

    Rect contentBounds() const override;
    bool hitsLocal(Point p) const override;
    void render(RenderContext& ctx) const override;

    struct Command {
        enum Kind {
            LineStyle,
            Fill,
            BitmapFill,
            EndFill,
            MoveTo,
            LineTo,
            Rect,
            RoundRect,
            Circle
        } kind;
        double v[5] = {0, 0, 0, 0, 0};
        std::uint32_t color = 0;
        BitmapPtr bitmap;
        Matrix matrix;
        bool repeat = false, smooth = false;
    };
    const std::vector<Command>& commands() const { return commands_; }

  private:
    std::vector<Command> commands_;
    // The drawn shape as last shown, reused while its on-screen transform stays (renderer use).
    mutable std::shared_ptr<ShapeSprite> sprite_;
};

// A still picture from assets/pictures/<name>.svg, or a bitmap. Registration point: top-left.
class Image : public DisplayObject {
  public:
    Image() = default;
    explicit Image(std::string picture) { setPicture(std::move(picture)); }
    explicit Image(BitmapPtr bitmap) : bitmap_(std::move(bitmap)) {}

    void setPicture(std::string picture);
    const std::string& picture() const { return picture_; }
    void setBitmap(BitmapPtr bitmap);
    // Shows the picture stretched to this size (0: the picture's own size).
    void setSize(double w, double h) {
        forcedW_ = w;
        forcedH_ = h;
    }
    void setSmoothing(bool s) { smoothing_ = s; }

    Rect contentBounds() const override;
    void render(RenderContext& ctx) const override;

  private:
    std::string picture_;
    BitmapPtr bitmap_;
    double forcedW_ = 0, forcedH_ = 0;
    bool smoothing_ = true;
};

enum class FontRole { Display, Body };
enum class TextAlign { Left, Center, Right };

// A line (or wrapped lines, when width is set) of text through pango.
class Label : public DisplayObject {
  public:
    Label() = default;
    explicit Label(std::string text) : text(std::move(text)) {}

    std::string text;
    FontRole font = FontRole::Body;
    double fontSize = 20;  // px
    bool bold = false;
    std::uint32_t color = 0xFFFFFF;
    // Wrapped text aligns its lines inside wrapWidth; a single line is placed by its left edge,
    // centre or right edge at x.
    TextAlign align = TextAlign::Left;
    double wrapWidth = 0;  // 0: one line; else lines wrap and align within this width
    // With one line: at most this wide, px. A longer text ends in "…" after the last whole
    // character (a letter with its accents, an emoji) that leaves room for it. 0: any width.
    double fitWidth = 0;
    // A soft dark outline that keeps light text readable over busy art.
    bool outline = false;

    // Whether the text is shown shortened to fitWidth.
    bool elided() const;

    Rect contentBounds() const override;
    void render(RenderContext& ctx) const override;
};

class Clock;

// A library clip from assets/clips/<name>/: a timeline of frames plus named sub-clips whose
// transform (rotation about their pivot, alpha, visibility) can be set.
class Clip : public Group {
  public:
    explicit Clip(std::string name);
    const std::string& name() const { return name_; }

    int totalFrames() const;
    int currentFrame() const;  // 1-based
    void play(const Clock& clock);
    void stop();
    void gotoAndStop(int frame);
    bool playing() const { return playingClock_ != nullptr; }

    // A named sub-clip (a child of this group), or nullptr when the clip has none of that name.
    DisplayObject* part(const std::string& name) const;

  protected:
    Rect ownBounds() const override;
    void renderOwn(RenderContext& ctx) const override;

  private:
    struct Data;
    std::string name_;
    std::shared_ptr<const Data> data_;
    int stoppedFrame_ = 1;
    const Clock* playingClock_ = nullptr;
    long long startTick_ = 0;
    int startFrame_ = 1;
    std::vector<std::pair<std::string, DisplayPtr>> parts_;
};

}  // namespace rt

#pragma once
// A callout: a small panel that opens next to the control it belongs to, with an arrow pointing at
// it, kept inside the screen. It is not modal: the rest of the screen still takes taps.

#include "runtime/display.h"

namespace rt {

class Stage;

class Callout : public Group {
  public:
    // `contentWidth` x `contentHeight`: the area children are laid out in (origin top-left).
    Callout(double contentWidth, double contentHeight);
    ~Callout() override;

    // Opens above `anchor` (below it where there is no room above), centred on it horizontally and
    // moved inside the screen. Opening an open callout only moves it.
    void open(Stage& stage, const DisplayObject& anchor);
    void close();
    bool isOpen() const { return stage_ != nullptr; }
    // From now on a tap on `area` (the owner's content beside the callout) closes the callout. The
    // callout owns the registration; asking again for the same area adds nothing.
    void closeOnTapOn(DisplayObject& area);
    Signal<> closed;

    // The panel's chrome and background colour (0xRRGGBB) and alpha.
    std::uint32_t color = 0x2a1c17;
    double backgroundAlpha = 0.95;

    double contentWidth() const { return w_; }
    double contentHeight() const { return h_; }

  protected:
    Rect ownBounds() const override;
    void renderOwn(RenderContext& ctx) const override;

  private:
    double w_, h_;
    Stage* stage_ = nullptr;
    bool arrowDown_ = true;
    double arrowX_ = 0;
    Scope closers_;
};

}  // namespace rt

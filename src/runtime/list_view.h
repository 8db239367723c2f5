#pragma once
// A list with an icon item renderer: one row per item, each with an icon, a label and a message
// line under it. It holds every row and shows the ones that fall in its height; the rest are
// reached by the mouse wheel or by dragging the list. A row's icon, given as a web address, is
// loaded in the background (through the HTTP client) when the row first comes into view, while
// the default icon shows; one that cannot be loaded keeps the default.

#include <memory>
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/events.h"

namespace rt {

struct Context;

struct ListItem {
    std::string label;
    std::string message;
    std::string icon;  // the picture's web address; empty: the default icon
};

class ListView : public Group {
  public:
    ListView(Context& ctx, double width, double height, std::string defaultIcon);

    // The data of the list: rebuilds every row and scrolls back to the first.
    void setItems(std::vector<ListItem> items);
    const std::vector<ListItem>& items() const { return items_; }

    // The icon image and the label of a row (for tests and the runner's state).
    std::shared_ptr<Image> icon(size_t row) const;
    std::shared_ptr<Label> label(size_t row) const;
    size_t rowCount() const { return rows_.size(); }
    // Whether a row lies at least partly in the list's height at the current scroll.
    bool rowInView(size_t row) const;
    // Whether a row's icon has been asked for (it has come into view at least once).
    bool iconRequested(size_t row) const { return row < rows_.size() && rows_[row].requested; }

    // How far the rows are scrolled up, px: 0 to maxScroll().
    double scrollOffset() const { return scroll_; }
    double maxScroll() const;
    // Scrolls by dy px (positive: towards the last row), kept within the rows.
    void scrollBy(double dy);

    double rowHeight = 64;
    double iconSize = 50;

    Rect contentBounds() const override { return {0, 0, width_, height_}; }
    // The whole list's area takes presses, so that a drag can start between rows.
    bool hitsLocal(Point p) const override { return contentBounds().contains(p); }
    void render(RenderContext& ctx) const override;

  private:
    struct Row {
        std::shared_ptr<Group> group;
        std::shared_ptr<Image> icon;
        std::shared_ptr<Label> label;
        bool requested = false;
    };
    std::shared_ptr<Group> makeRow(size_t index, const ListItem& item);
    void showRowsInView();
    bool takesInputAt(Point stagePoint) const;
    void onPress(Point p);
    void onDrag();
    void onWheel(Point p, double dy);

    Context& ctx_;
    double width_, height_;
    std::string defaultIcon_;
    std::vector<ListItem> items_;
    std::vector<Row> rows_;
    std::shared_ptr<Group> content_;
    double scroll_ = 0;
    bool dragging_ = false;
    double dragY_ = 0;
    Scope scope_;
};

}  // namespace rt

#pragma once
// A list with an icon item renderer: one row per item, each with an icon, a label and a message
// line under it. An icon given as a web address is loaded in the background (through the HTTP
// client) while the default icon shows; one that cannot be loaded keeps the default. Rows that do
// not fit in the list's height are not shown.

#include <memory>
#include <string>
#include <vector>

#include "runtime/display.h"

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

    // The data of the list: rebuilds every row.
    void setItems(std::vector<ListItem> items);
    const std::vector<ListItem>& items() const { return items_; }

    // The icon image of a shown row (for tests and the runner's state).
    std::shared_ptr<Image> icon(size_t row) const;
    size_t shownRows() const { return icons_.size(); }

    double rowHeight = 64;
    double iconSize = 50;

    Rect contentBounds() const override { return {0, 0, width_, height_}; }

  private:
    Context& ctx_;
    double width_, height_;
    std::string defaultIcon_;
    std::vector<ListItem> items_;
    std::vector<std::shared_ptr<Image>> icons_;
};

}  // namespace rt

#include "runtime/list_view.h"

#include <cairo.h>

#include <algorithm>

#include "runtime/context.h"
#include "runtime/http/picture_loader.h"
#include "runtime/renderer.h"
#include "runtime/stage.h"

namespace rt {

namespace {
// Room between a row's texts and its right edge, px.
constexpr double kTextMargin = 8;
}  // namespace

ListView::ListView(Context& ctx, double width, double height, std::string defaultIcon)
    : ctx_(ctx),
      width_(width),
      height_(height),
      defaultIcon_(std::move(defaultIcon)),
      content_(std::make_shared<Group>()) {
    // Rows take no taps of their own: the list takes them within its area, and the parts of rows
    // cut off at its edges must not cover what lies around it.
    content_->mouseEnabled = false;
    addChild(content_);
    if (Stage* stage = ctx_.stage) {
        stage->pointerPressed.add(scope_, this, &ListView::onPress);
        stage->pointerMoved.add(scope_, this, &ListView::onDrag);
        stage->pointerReleased.add(scope_, HandlerKey::token(this, 1),
                                   [this] { dragging_ = false; });
        stage->wheelTurned.add(scope_, this, &ListView::onWheel);
    }
}

void ListView::setItems(std::vector<ListItem> items) {
    items_ = std::move(items);
    content_->removeAllChildren();
    rows_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        Row row;
        row.group = makeRow(i, items_[i]);
        row.icon = std::static_pointer_cast<Image>(row.group->children()[1]);
        row.label = std::static_pointer_cast<Label>(row.group->children()[2]);
        content_->addChild(row.group);
        rows_.push_back(std::move(row));
    }
    scroll_ = 0;
    showRowsInView();
}

std::shared_ptr<Group> ListView::makeRow(size_t i, const ListItem& item) {
    auto row = std::make_shared<Group>();
    row->y = double(i) * rowHeight;
    auto stripe = std::make_shared<Shape>();
    stripe->beginFill(i % 2 ? 0xFFF4DE : 0xF6E6C8, 0.85);
    stripe->drawRect(0, 0, width_, rowHeight - 2);
    stripe->endFill();
    row->addChild(stripe);

    auto image = std::make_shared<Image>(defaultIcon_);
    image->setSize(iconSize, iconSize);
    image->x = 8;
    image->y = (rowHeight - iconSize) / 2;
    row->addChild(image);

    auto label = std::make_shared<Label>(item.label);
    label->fontSize = 18;
    label->bold = true;
    label->color = 0x5A3A1A;
    label->x = 16 + iconSize;
    label->y = 8;
    // A name too long for the row ends in an ellipsis inside it: the row's edge would cut it
    // through a letter.
    label->fitWidth = width_ - label->x - kTextMargin;
    label->mouseEnabled = false;
    row->addChild(label);
    auto message = std::make_shared<Label>(item.message);
    message->fontSize = 15;
    message->color = 0x7F5227;
    message->x = label->x;
    message->y = 34;
    message->fitWidth = label->fitWidth;
    message->mouseEnabled = false;
    row->addChild(message);
    return row;
}

std::shared_ptr<Image> ListView::icon(size_t row) const {
    return row < rows_.size() ? rows_[row].icon : nullptr;
}

std::shared_ptr<Label> ListView::label(size_t row) const {
    return row < rows_.size() ? rows_[row].label : nullptr;
}

bool ListView::rowInView(size_t row) const {
    const double top = double(row) * rowHeight - scroll_;
    return row < rows_.size() && top < height_ && top + rowHeight > 0;
}

double ListView::maxScroll() const {
    return std::max(0.0, double(rows_.size()) * rowHeight - height_);
}

void ListView::scrollBy(double dy) {
    const double next = std::clamp(scroll_ + dy, 0.0, maxScroll());
    if (next == scroll_) return;
    scroll_ = next;
    showRowsInView();
}

// Rows out of view are hidden (they neither draw nor take taps); a row coming into view for the
// first time asks for its picture. The image is held weakly by the loader: a row rebuilt or gone
// meanwhile takes no picture.
void ListView::showRowsInView() {
    content_->y = -scroll_;
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        row.group->visible = rowInView(i);
        if (!row.group->visible || row.requested) continue;
        row.requested = true;
        if (!items_[i].icon.empty()) loadPictureInto(ctx_, items_[i].icon, row.icon);
    }
}

void ListView::render(RenderContext& rc) const {
    // Rows cut at the list's edges are cut there, not drawn over what lies around it.
    cairo_t* cr = rc.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width_, height_);
    cairo_clip(cr);
    Group::render(rc);
    cairo_restore(cr);
}

// Only where the list itself is the topmost thing under the pointer: a callout or dialog over
// it keeps its input.
bool ListView::takesInputAt(Point p) const {
    if (!ctx_.stage || !visibleOnStage() || !mouseEnabled) return false;
    for (const DisplayObject* o = ctx_.stage->topmostAt(p); o; o = o->parent())
        if (o == this) return true;
    return false;
}

void ListView::onPress(Point p) {
    dragging_ = takesInputAt(p);
    dragY_ = p.y;
}

void ListView::onDrag() {
    if (!dragging_ || !ctx_.stage) return;
    const double y = ctx_.stage->pointer().y;
    // Content follows the finger: dragging up scrolls towards the last row.
    scrollBy((dragY_ - y) / std::max(1e-9, globalMatrix().d));
    dragY_ = y;
}

void ListView::onWheel(Point p, double dy) {
    if (takesInputAt(p)) scrollBy(dy);
}

}  // namespace rt

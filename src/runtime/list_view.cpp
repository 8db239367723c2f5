#include "runtime/list_view.h"

#include "runtime/http/picture_loader.h"

namespace rt {

ListView::ListView(Context& ctx, double width, double height, std::string defaultIcon)
    : ctx_(ctx), width_(width), height_(height), defaultIcon_(std::move(defaultIcon)) {}

void ListView::setItems(std::vector<ListItem> items) {
    items_ = std::move(items);
    removeAllChildren();
    icons_.clear();
    const size_t fits = rowHeight > 0 ? size_t(height_ / rowHeight) : 0;
    for (size_t i = 0; i < items_.size() && i < fits; ++i) {
        const ListItem& item = items_[i];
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
        // The image is held weakly: a row rebuilt or gone meanwhile takes no picture.
        if (!item.icon.empty()) loadPictureInto(ctx_, item.icon, image);
        icons_.push_back(image);

        auto label = std::make_shared<Label>(item.label);
        label->fontSize = 18;
        label->bold = true;
        label->color = 0x5A3A1A;
        label->x = 16 + iconSize;
        label->y = 8;
        label->mouseEnabled = false;
        row->addChild(label);
        auto message = std::make_shared<Label>(item.message);
        message->fontSize = 15;
        message->color = 0x8A5A2B;
        message->x = label->x;
        message->y = 34;
        message->mouseEnabled = false;
        row->addChild(message);
        addChild(row);
    }
}

std::shared_ptr<Image> ListView::icon(size_t row) const {
    return row < icons_.size() ? icons_[row] : nullptr;
}

}  // namespace rt

/*
 * Builds a modal panel out of shapes and labels, and reports which button was tapped. The whole
 * layout is done once, in the constructor, from the stage's size at that moment; show and close
 * merely add the finished tree to the overlay layer and remove it.
 */
#include "runtime/dialog.h"

#include <algorithm>

#include "runtime/stage.h"

namespace rt {

namespace {
constexpr double kPanelMargin = 36;
constexpr double kPad = 22;
constexpr double kButtonH = 48;
}  // namespace

Dialog::Dialog(Stage& stage, const std::string& title, const std::string& message,
               const std::vector<std::string>& buttons, const std::string& buttonIdPrefix)
    : stage_(stage) {
    const double w = stage.width(), h = stage.height();
    auto veil = std::make_shared<Shape>();
    veil->beginFill(0x000000, 0.55);
    veil->drawRect(0, 0, w, h);
    veil->endFill();
    addChild(veil);  // takes the taps meant for what lies below

    const double panelW = w - 2 * kPanelMargin, textW = panelW - 2 * kPad;
    auto titleLabel = std::make_shared<Label>(title);
    titleLabel->font = FontRole::Display;
    titleLabel->fontSize = 28;
    titleLabel->color = 0x5a2d0c;
    titleLabel->align = TextAlign::Center;
    titleLabel->wrapWidth = textW;
    auto messageLabel = std::make_shared<Label>(message);
    messageLabel->fontSize = 19;
    messageLabel->color = 0x4a3426;
    messageLabel->align = TextAlign::Center;
    messageLabel->wrapWidth = textW;

    // Heights are read only now that font, size and wrap width are set, because the wrapped text
    // decides them.
    const double titleH = titleLabel->height(), messageH = messageLabel->height();
    const double buttonsH = double(buttons.size()) * (kButtonH + 10);
    // Each button brings a gap of 10 below it, and the last gap is taken off again: two buttons
    // count 2 * 58 - 10 = 106.
    const double panelH = kPad + titleH + 14 + messageH + 22 + buttonsH + kPad - 10;
    // A panel too tall to be centred starts 20 from the top and grows downwards.
    const double px = kPanelMargin, py = std::max(20.0, (h - panelH) / 2);

    auto panel = std::make_shared<Shape>();
    panel->lineStyle(3, 0xc98a1b);
    panel->beginFill(0xfff4dc);
    panel->drawRoundRect(px, py, panelW, panelH, 22);
    panel->endFill();
    addChild(panel);

    titleLabel->x = px + kPad;
    titleLabel->y = py + kPad;
    addChild(titleLabel);
    messageLabel->x = px + kPad;
    messageLabel->y = titleLabel->y + titleH + 14;
    addChild(messageLabel);

    double by = messageLabel->y + messageH + 22;
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto button = std::make_shared<Group>();
        // Ids count from 1, while answered reports the index from 0.
        button->id = buttonIdPrefix + std::to_string(i + 1);
        auto bg = std::make_shared<Shape>();
        bg->beginFill(i == 0 ? 0xf0a020 : 0xe8d2a8);
        bg->drawRoundRect(0, 0, textW, kButtonH, kButtonH / 2);
        bg->endFill();
        button->addChild(bg);
        auto caption = std::make_shared<Label>(buttons[i]);
        caption->font = FontRole::Display;
        caption->fontSize = 22;
        caption->color = 0x5a2d0c;
        caption->align = TextAlign::Center;
        caption->wrapWidth = textW;
        caption->y = (kButtonH - caption->height()) / 2;
        // Lets hitTest pass over the caption to the button's background.
        caption->mouseEnabled = false;
        button->addChild(caption);
        button->x = px + kPad;
        button->y = by;
        by += kButtonH + 10;
        const int index = int(i);
        // The key includes the index, so each button registers a handler of its own. Someone
        // besides the overlay layer must hold the dialog: close() drops the layer's reference, and
        // answered is still used after it.
        button->click.add(scope_, HandlerKey::token(this, unsigned(i)), [this, index] {
            close();
            answered.emit(index);
        });
        addChild(button);
    }
}

Dialog::~Dialog() {
    removeFromParent();
}

void Dialog::show() {
    // Does nothing for a dialog that no shared_ptr owns. Showing it again moves it to the front of
    // the layer.
    if (auto self = weak_from_this().lock()) stage_.overlayLayer().addChild(self);
}

void Dialog::close() {
    removeFromParent();
}

}  // namespace rt

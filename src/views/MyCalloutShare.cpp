#include "views/MyCalloutShare.h"

#include "runtime/stage.h"

namespace {
constexpr double kIcon = 56;
constexpr double kGap = 16;
}  // namespace

MyCalloutShare::MyCalloutShare(rt::Context& ctx)
    : rt::Callout(3 * kIcon + 2 * kGap, kIcon),
      img1(std::make_shared<rt::Image>("fb")),
      img2(std::make_shared<rt::Image>("twitter")),
      img3(std::make_shared<rt::Image>("email")),
      hgroup2(std::make_shared<rt::Group>()),
      hgroup3(std::make_shared<rt::Group>()),
      ctx_(ctx) {
    color = 0x996600;
    backgroundAlpha = 1;
    img1->id = "fb";
    img2->id = "twitter";
    img3->id = "email";
    for (auto* icon : {img1.get(), img2.get(), img3.get()}) icon->setSize(kIcon, kIcon);
    hgroup2->addChild(img1);
    hgroup3->x = kIcon + kGap;
    img3->x = kIcon + kGap;
    hgroup3->addChild(img2);
    hgroup3->addChild(img3);
    hgroup2->addChild(hgroup3);
    addChild(hgroup2);
}

void MyCalloutShare::openAbove(const rt::DisplayObject& anchor, rt::DisplayObject& content) {
    open(*ctx_.stage, anchor);
    closeOnTapOn(content);
}

/*
 * Builds the share callout as one row of three equal icons and opens it over an anchor; the call
 * that opens it also names the content whose tap closes it.
 */
#include "views/MyCalloutShare.h"

#include "runtime/stage.h"

namespace {
constexpr double kIcon = 56;
constexpr double kGap = 16;
}  // namespace

MyCalloutShare::MyCalloutShare(rt::Context& ctx)
    : rt::Callout(3 * kIcon + 2 * kGap, kIcon),
      facebookIcon(std::make_shared<rt::Image>("fb")),
      tweetIcon(std::make_shared<rt::Image>("twitter")),
      emailIcon(std::make_shared<rt::Image>("email")),
      hgroup2(std::make_shared<rt::Group>()),
      hgroup3(std::make_shared<rt::Group>()),
      ctx_(ctx) {
    color = 0x996600;
    backgroundAlpha = 1;
    facebookIcon->id = "fb";
    tweetIcon->id = "twitter";
    emailIcon->id = "email";
    for (auto* icon : {facebookIcon.get(), tweetIcon.get(), emailIcon.get()})
        icon->setSize(kIcon, kIcon);
    hgroup2->addChild(facebookIcon);
    // Offsets add up through the nesting: hgroup3 starts at 56 + 16 = 72 and the e-mail icon lies
    // 72 further in, at 144, so the row ends at 200, the callout's width.
    hgroup3->x = kIcon + kGap;
    emailIcon->x = kIcon + kGap;
    hgroup3->addChild(tweetIcon);
    hgroup3->addChild(emailIcon);
    hgroup2->addChild(hgroup3);
    addChild(hgroup2);
}

void MyCalloutShare::openAbove(const rt::DisplayObject& anchor, rt::DisplayObject& content) {
    open(*ctx_.stage, anchor);
    closeOnTapOn(content);
}

/*
 * Opens the network's composers with the promotional texts and works out where the bottom buttons
 * stand. The composer functions return quietly when socialSupported() says no; the placement is
 * plain arithmetic on the screen's size.
 */
#include "views/share_actions.h"

#include <algorithm>

#include "runtime/context.h"
#include "runtime/display.h"
#include "runtime/settings/settings.h"
#include "runtime/social.h"
#include "views/share_texts.h"

namespace share {

namespace {
constexpr double kButton = 64;
constexpr double kButtonSide = 30;
constexpr double kBannerRoom = 56;
constexpr double kLowestBarTop = 640;
}  // namespace

bool socialSupported(const rt::Context& ctx) {
    return ctx.social && ctx.social->isSupported();
}

void showPromoTweet(rt::Context& ctx) {
    if (!socialSupported(ctx)) return;
    ctx.social->showTweetSheet(promoTweet(*ctx.settings));
}

void showPromoMail(rt::Context& ctx) {
    if (!socialSupported(ctx)) return;
    const PromoMail mail = promoMail(*ctx.settings);
    ctx.social->showEmailComposer(mail.subject, mail.recipients, mail.body, mail.html);
}

double bottomBarTop(double screenHeight) {
    // On a screen 800 high both values are 640. At 854 the second is 694 and the limit of 640
    // holds; only below 800 does the bar move up, for example to 540 at 700.
    return std::min(kLowestBarTop, screenHeight - kBannerRoom - kButton - 40);
}

void placeBottomButtons(rt::Group& parent, double screenWidth, double barTop,
                        const std::shared_ptr<rt::Image>& back,
                        const std::shared_ptr<rt::Image>& shareButton) {
    back->id = "zurueck";
    back->setSize(kButton, kButton);
    back->x = kButtonSide;
    back->y = barTop;
    parent.addChild(back);
    shareButton->id = "shareBtn";
    shareButton->setSize(kButton, kButton);
    // x is the left edge, so the button's own width comes off too: at a width of 480 it is 480 -
    // 30 - 64 = 386, which leaves the same 30 at the right as the back button has at the left.
    shareButton->x = screenWidth - kButtonSide - kButton;
    shareButton->y = barTop;
    parent.addChild(shareButton);
}

}  // namespace share

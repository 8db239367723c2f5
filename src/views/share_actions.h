#pragma once
// What the trophy screen and the friends' screen do with their share callout and their bottom
// bar: the same back and share buttons in the same place, and the same tweet and e-mail icons.

#include <memory>

namespace rt {
struct Context;
class Group;
class Image;
}  // namespace rt

namespace share {

// Without the social network the share icons do nothing.
bool socialSupported(const rt::Context& ctx);
// The promotional tweet and e-mail in the network's composers.
void showPromoTweet(rt::Context& ctx);
void showPromoMail(rt::Context& ctx);

// The top of the button bar: above the banner's room, and no lower than on the default screen.
double bottomBarTop(double screenHeight);
// The back button at the bar's left end and the share button at its right end. The owner adds
// them outside its content group, so that the tap that opens the callout does not also close it.
void placeBottomButtons(rt::Group& parent, double screenWidth, double barTop,
                        const std::shared_ptr<rt::Image>& back,
                        const std::shared_ptr<rt::Image>& shareButton);

}  // namespace share

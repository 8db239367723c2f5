#pragma once
// What the level grid, the trophy screen and the friends' screen are laid on: the menus' brown
// and their content group "vgroup1" over the whole screen, with the background picture as its
// first child. Each screen lays its own controls into the group, or beside it where a tap must
// not reach the content (a tap on the content closes the screen's open callout).

#include <memory>

#include "runtime/display.h"
#include "runtime/view.h"

// The brown drawn wherever a menu's background picture leaves the screen bare, and the picture.
inline constexpr long kMenuBrown = 0x3a2416;
inline constexpr const char* kMenuBackground = "bg2";

class MenuScreen : public rt::View {
  public:
    std::shared_ptr<rt::Group> vgroup1;
    std::shared_ptr<rt::Image> background;

  protected:
    explicit MenuScreen(rt::Context& ctx);
};

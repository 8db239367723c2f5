/*
 * Builds the common base of the menu screens, adding the background first so that controls added
 * later lie over it.
 */
#include "views/menu_screen.h"

#include "runtime/context.h"
#include "runtime/stage.h"

MenuScreen::MenuScreen(rt::Context& c)
    : View(c),
      vgroup1(std::make_shared<rt::Group>()),
      background(std::make_shared<rt::Image>(kMenuBackground)) {
    backgroundColor = kMenuBrown;
    vgroup1->id = "vgroup1";
    addChild(vgroup1);
    background->setSize(ctx.stage->width(), ctx.stage->height());
    vgroup1->addChild(background);
}

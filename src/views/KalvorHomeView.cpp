/*
 * Lays out the title screen and turns its taps into navigation. Play alone is delayed: it starts a
 * loading clip and a timer, and the timer's tick opens the grid. LoadingTimer holds the state of
 * that wait: it is empty before play is tapped and once the tick has been handled, and is held but
 * stopped if another screen covered this one first.
 */
#include "views/KalvorHomeView.h"

#include "game/sound_setting.h"
#include "runtime/context.h"
#include "runtime/device.h"
#include "runtime/json.h"
#include "runtime/rating/rating_prompt.h"
#include "runtime/settings/settings.h"
#include "runtime/stage.h"
#include "runtime/store/store.h"
#include "runtime/view_stack.h"
#include "ui/screens.h"
#include "views/menu_screen.h"

KalvorHomeView::KalvorHomeView(rt::Context& c)
    : View(c),
      background(std::make_shared<rt::Image>(kMenuBackground)),
      myImage(std::make_shared<rt::Image>("play")),
      myImage2(std::make_shared<rt::Image>("trophies")),
      myImage4(std::make_shared<rt::Image>("facebook")),
      uiCompLoading(std::make_shared<rt::Group>()),
      uiCompAni1(std::make_shared<rt::Group>()) {
    backgroundColor = kMenuBrown;
    myImage->id = "myImage";
    myImage2->id = "myImage2";
    myImage4->id = "myImage4";
    layout();
    creationComplete.add(scope, this, &KalvorHomeView::view1_creationCompleteHandler);
    myImage->click.add(scope, this, &KalvorHomeView::button1_clickHandler);
    myImage2->click.add(scope, this, &KalvorHomeView::loadTrophies);
    myImage4->click.add(scope, this, &KalvorHomeView::callout3_clickHandler);
    backKeyPressed.add(scope, this, &KalvorHomeView::onBackKey);
    viewDeactivate.add(scope, this, &KalvorHomeView::coveredHandler);
}

KalvorHomeView::~KalvorHomeView() = default;

void KalvorHomeView::layout() {
    const double w = ctx.stage->width(), h = ctx.stage->height();
    background->setSize(w, h);
    addChild(background);
    auto logo = std::make_shared<rt::Image>("logo");
    // Centres the logo by its own width: 400 wide on a stage of 768, it starts at 184.
    logo->x = (w - logo->width()) / 2;
    logo->y = h * 0.0875;
    logo->mouseEnabled = false;
    addChild(logo);
    // Play in the middle, the two small buttons side by side below it.
    myImage->x = (w - myImage->width()) / 2;
    myImage->y = h * 0.5;
    addChild(myImage);
    // 50 below play's lower edge: at a stage height of 1000 and a play picture 120 high, 500 + 120
    // + 50 = 670.
    const double row = myImage->y + myImage->height() + 50;
    // Ends 24 left of the middle, while myImage4 starts 24 right of it, so the gap is 48 whatever
    // the pictures' widths.
    myImage2->x = w / 2 - 24 - myImage2->width();
    myImage2->y = row;
    addChild(myImage2);
    myImage4->x = w / 2 + 24;
    myImage4->y = row;
    addChild(myImage4);
}

void KalvorHomeView::view1_creationCompleteHandler() {
    // Placed relative to play, whose position layout() set in the constructor.
    uiCompAni1->x = myImage->x + 70;
    uiCompAni1->y = myImage->y - 20;
    uiCompAni1->scaleX = uiCompAni1->scaleY = 0.4;
    // Keeps the clip from taking taps meant for the play button beside it.
    uiCompAni1->mouseEnabled = false;
    addChild(uiCompAni1);
    animation1 = std::make_shared<rt::Clip>("ani1");
    animation1->play(*ctx.clock);
    uiCompAni1->addChild(animation1);

    progress::markStarted(*ctx.store);
}

void KalvorHomeView::button1_clickHandler() {
    // With play hidden, a second tap cannot start another timer during the wait.
    myImage->visible = false;
    uiCompLoading->x = ctx.stage->width() / 2.0;
    uiCompLoading->y = ctx.stage->height() / 2.0;
    uiCompLoading->mouseEnabled = false;
    addChild(uiCompLoading);
    loaderKalvorin = std::make_shared<rt::Clip>("loading");
    loaderKalvorin->play(*ctx.clock);
    uiCompLoading->addChild(loaderKalvorin);
    // 1000 ms and a single tick.
    LoadingTimer = std::make_unique<rt::Timer>(*ctx.clock, 1000, 1);
    LoadingTimer->tick.add(scope, this, &KalvorHomeView::loadLevels);
    LoadingTimer->start();
}

void KalvorHomeView::loadLevels() {
    LoadingTimer->tick.remove(this, &KalvorHomeView::loadLevels);
    LoadingTimer->stop();
    // Dropping the timer from inside its own tick is safe: it touches nothing of itself after.
    LoadingTimer.reset();
    // Counted when the wait completes, not at the tap, so a wait that was given up does not count.
    // The prompt is optional.
    if (ctx.rating) ctx.rating->countSignificantEvent();
    // Pushed last, when LoadingTimer is already empty, so that coveredHandler has nothing to stop
    // when the grid covers this screen.
    screens::pushGrid(*ctx.views);
}

void KalvorHomeView::loadTrophies() {
    screens::pushTrophies(*ctx.views);
}

void KalvorHomeView::callout3_clickHandler() {
    // Without settings there is no address to open, and the tap does nothing.
    if (ctx.settings) ctx.device->openUrl(ctx.settings->get("social_page"));
}

void KalvorHomeView::onBackKey(rt::BackKeyEvent& e) {
    e.preventDefault();
    ctx.device->quit();
}

// Once another screen covers this one (the trophy screen, or a home screen pushed when the game
// went to the background), a pending wait for the grid is given up: the grid must not appear over
// whatever the player went to.
void KalvorHomeView::coveredHandler() {
    // The timer is stopped but kept, which is why describeState asks whether it is running and not
    // just whether it exists.
    if (LoadingTimer) LoadingTimer->stop();
}

void KalvorHomeView::describeState(rt::JsonWriter& j) const {
    j.field("loading", LoadingTimer != nullptr && LoadingTimer->running());
}

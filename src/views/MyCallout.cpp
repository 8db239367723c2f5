/*
 * Shows the settings callout and leaves the sound switch to its owner. The callout's own handlers
 * only close it or lead back to the grid; an owner's handler calls switchSound to change the
 * stored setting and acts on the result. Since the own handlers are added in the constructor, the
 * callout is already closed when an owner's handler runs.
 */
#include "views/MyCallout.h"

#include "app/progress_keys.h"
#include "runtime/stage.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"
#include "runtime/view_stack.h"

namespace {
constexpr double kIcon = 64;
constexpr double kGap = 18;
}  // namespace

MyCallout::MyCallout(rt::Context& ctx)
    : rt::Callout(2 * kIcon + kGap, kIcon),
      img1(std::make_shared<rt::Image>()),
      img2(std::make_shared<rt::Image>("zurueck_btn")),
      ctx_(ctx) {
    color = 0x996600;
    backgroundAlpha = 1;
    // hgroup2: the two icons side by side.
    img1->id = "img1";
    img1->setSize(kIcon, kIcon);
    img2->id = "img2";
    img2->setSize(kIcon, kIcon);
    img2->x = kIcon + kGap;
    addChild(img1);
    addChild(img2);
    // The icons' own handlers come first, before any that an owner adds after opening.
    img1->click.add(scope_, this, &MyCallout::img1_ownClickHandler);
    img2->click.add(scope_, this, &MyCallout::img2_ownClickHandler);
}

void MyCallout::openAbove(const rt::DisplayObject& anchor) {
    // The store is read for the picture at the first opening only; after that switchSound keeps
    // the picture in step with its own changes.
    if (!initialized_) callout1_initializeHandler();
    open(*ctx_.stage, anchor);
}

void MyCallout::callout1_initializeHandler() {
    initialized_ = true;
    const rt::StoredValue sound = ctx_.store->get(progress::kSound);
    // A sound setting that was never stored counts as on.
    if (rt::equalsText(sound, progress::kSoundOn) || !rt::isSet(sound))
        img1->setPicture(soundAn);
    else if (rt::equalsText(sound, progress::kSoundOff))
        img1->setPicture(soundAus);
    // Any other value leaves the icon without a picture.
}

progress::SoundSwitch MyCallout::switchSound() {
    const progress::SoundSwitch change = progress::switchSound(*ctx_.store);
    // Any result other than these two leaves the picture as it is.
    if (change == progress::SoundSwitch::TurnedOn) img1->setPicture(soundAn);
    if (change == progress::SoundSwitch::TurnedOff) img1->setPicture(soundAus);
    return change;
}

void MyCallout::img1_ownClickHandler() {
    close();
}

void MyCallout::img2_ownClickHandler() {
    img2_clickHandler();
    close();
}

void MyCallout::img2_clickHandler() {
    // The owner's screen goes first, so that the grid takes its place on the stack.
    ctx_.views->popView(rt::Transition::SlideRight);  // slideeffect
    ctx_.views->pushView("chooseLevel");
}

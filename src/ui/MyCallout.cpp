#include "ui/MyCallout.h"

#include "game/sound_setting.h"
#include "runtime/stage.h"
#include "runtime/view_stack.h"
#include "ui/screens.h"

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

void MyCallout::openAbove(const rt::DisplayObject& anchor, rt::DisplayObject& content) {
    if (!initialized_) callout1_initializeHandler();
    open(*ctx_.stage, anchor);
    closeOnTapOn(content);
    soundSwitchArmed_ = true;
}

void MyCallout::callout1_initializeHandler() {
    initialized_ = true;
    switch (progress::soundPicture(*ctx_.store)) {
        case progress::SoundPicture::On:
            img1->setPicture(soundAn);
            break;
        case progress::SoundPicture::Off:
            img1->setPicture(soundAus);
            break;
        case progress::SoundPicture::None:
            break;  // the icon stays without a picture
    }
}

void MyCallout::img1_ownClickHandler() {
    close();
    if (!soundSwitchArmed_) return;
    soundSwitchArmed_ = false;
    switch (progress::switchSound(*ctx_.store)) {
        case progress::SoundSwitch::TurnedOn:
            img1->setPicture(soundAn);
            chosen.emit(SettingsChoice::SoundTurnedOn);
            break;
        case progress::SoundSwitch::TurnedOff:
            img1->setPicture(soundAus);
            chosen.emit(SettingsChoice::SoundTurnedOff);
            break;
        case progress::SoundSwitch::Unchanged:
            break;
    }
}

void MyCallout::img2_ownClickHandler() {
    img2_clickHandler();
    close();
    chosen.emit(SettingsChoice::Back);
}

void MyCallout::img2_clickHandler() {
    ctx_.views->popView(rt::Transition::SlideRight);  // slideeffect
    screens::pushGrid(*ctx_.views);
}

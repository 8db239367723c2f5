/*
 * Joins the callout's two icons to the stored sound and the view stack. Opening arms the sound
 * switch and the first tap on the sound icon disarms it, so a second tap before the next opening
 * only closes. A change is stored and shown before `chosen` is raised, so an owner's handler finds
 * the work done.
 */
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
      soundIcon(std::make_shared<rt::Image>()),
      backIcon(std::make_shared<rt::Image>("zurueck_btn")),
      ctx_(ctx) {
    color = 0x996600;
    backgroundAlpha = 1;
    // hgroup2: the two icons side by side.
    soundIcon->id = "img1";
    soundIcon->setSize(kIcon, kIcon);
    backIcon->id = "img2";
    backIcon->setSize(kIcon, kIcon);
    // 64 + 18 = 82, so this icon ends at 146, the width given to the base class.
    backIcon->x = kIcon + kGap;
    addChild(soundIcon);
    addChild(backIcon);
    // The icons' own handlers come first, before any that an owner adds after opening.
    soundIcon->click.add(scope_, this, &MyCallout::soundIconTapped);
    backIcon->click.add(scope_, this, &MyCallout::backIconTapped);
}

void MyCallout::openAbove(const rt::DisplayObject& anchor, rt::DisplayObject& content) {
    // Later openings keep the picture, which soundIconTapped updates with each switch.
    if (!initialized_) showSoundPicture();
    open(*ctx_.stage, anchor);
    closeOnTapOn(content);
    soundSwitchArmed_ = true;
}

void MyCallout::showSoundPicture() {
    initialized_ = true;
    switch (progress::soundPicture(*ctx_.store)) {
        case progress::SoundPicture::On:
            soundIcon->setPicture(soundAn);
            break;
        case progress::SoundPicture::Off:
            soundIcon->setPicture(soundAus);
            break;
        case progress::SoundPicture::None:
            break;  // the icon stays without a picture
    }
}

void MyCallout::soundIconTapped() {
    close();
    if (!soundSwitchArmed_) return;
    // Disarmed before `chosen` is raised: cleared afterwards, it would undo the arming of a
    // handler that opens the callout again.
    soundSwitchArmed_ = false;
    switch (progress::switchSound(*ctx_.store)) {
        case progress::SoundSwitch::TurnedOn:
            soundIcon->setPicture(soundAn);
            chosen.emit(SettingsChoice::SoundTurnedOn);
            break;
        case progress::SoundSwitch::TurnedOff:
            soundIcon->setPicture(soundAus);
            chosen.emit(SettingsChoice::SoundTurnedOff);
            break;
        case progress::SoundSwitch::Unchanged:
            break;
    }
}

void MyCallout::backIconTapped() {
    goBack();
    close();
    chosen.emit(SettingsChoice::Back);
}

void MyCallout::goBack() {
    // Popped before the push, so that the grid replaces the owner's screen instead of covering it.
    ctx_.views->popView(rt::Transition::SlideRight);  // slideeffect
    screens::pushGrid(*ctx_.views);
}

#pragma once
// The settings callout that the level grid and every level open above their settings button: a
// sound icon and a back button to the level grid. The callout closes itself on a tap on either
// icon and carries out the back button's navigation; what else a tap does is added by its owner,
// whose handlers run after the callout's own.

#include <memory>
#include <string>

#include "game/sound_setting.h"
#include "runtime/callout.h"
#include "runtime/context.h"
#include "runtime/display.h"

class MyCallout : public rt::Callout {
  public:
    explicit MyCallout(rt::Context& ctx);

    // The sound icon and the back button; owners add their own click handlers to them.
    std::shared_ptr<rt::Image> img1;
    std::shared_ptr<rt::Image> img2;
    // The sound icon's pictures while the sound is on and off.
    std::string soundAn = "soundAn";
    std::string soundAus = "soundAus";

    // Opens above the anchor, centred on it. The first opening chooses the sound icon's picture.
    void openAbove(const rt::DisplayObject& anchor);

    void callout1_initializeHandler();
    // Switches the stored sound setting and shows its picture on the sound icon; the owner starts
    // or stops its music by what happened.
    progress::SoundSwitch switchSound();
    void img2_clickHandler();

  private:
    void img1_ownClickHandler();
    void img2_ownClickHandler();

    rt::Context& ctx_;
    rt::Scope scope_;
    bool initialized_ = false;
};

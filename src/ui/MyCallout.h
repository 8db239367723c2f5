#pragma once
// The settings callout that the level grid and every level open above their settings button: a
// sound icon and a back button to the level grid. The callout closes itself on a tap on either
// icon or on its owner's content, switches the stored sound (once per opening) and carries out the
// back button's navigation; it then tells its owner what was chosen through `chosen`, so that the
// owner starts or stops its music, or stops itself.

#include <memory>
#include <string>

#include "runtime/callout.h"
#include "runtime/context.h"
#include "runtime/display.h"
#include "runtime/events.h"
#include "ui/settings_choice.h"

class MyCallout : public rt::Callout {
  public:
    explicit MyCallout(rt::Context& ctx);

    // The sound icon and the back button.
    std::shared_ptr<rt::Image> soundIcon;
    std::shared_ptr<rt::Image> backIcon;
    // The sound icon's pictures while the sound is on and off.
    std::string soundAn = "soundAn";
    std::string soundAus = "soundAus";

    // Raised after the callout's own work: the sound switched on or off, or the back button led
    // to the grid (the owner has been popped). A sound icon that finds no "an" or "aus" stored
    // switches nothing and raises nothing.
    rt::Signal<SettingsChoice> chosen;

    // Opens above the anchor, centred on it; a tap on `content` closes it again. The first opening
    // chooses the sound icon's picture.
    void openAbove(const rt::DisplayObject& anchor, rt::DisplayObject& content);

    void showSoundPicture();
    void goBack();

  private:
    void soundIconTapped();
    void backIconTapped();

    rt::Context& ctx_;
    rt::Scope scope_;
    bool initialized_ = false;
    bool soundSwitchArmed_ = false;  // the sound switches once per opening
};

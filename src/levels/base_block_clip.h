#pragma once
// The golden base block's picture: an animated library clip, centred on its origin, whose two
// eyes turn towards the pointer wherever it moves on the stage.

#include "runtime/display.h"

namespace rt {
class Clock;
class Stage;
}  // namespace rt

namespace kalvorin {

class BaseBlockClip : public rt::Clip {
  public:
    // Starts the timeline and follows the stage's pointer moves while the clip is on the stage.
    BaseBlockClip(rt::Stage& stage, const rt::Clock& clock);
    ~BaseBlockClip() override;

    // Turns both eyes to the pointer, the angle taken from the block's centre in degrees
    // (clockwise on screen: right 0, below 90, left 180, above -90).
    void eyesFollow();

  private:
    bool onStage() const;

    rt::Stage& stage_;
    rt::Scope scope_;
};

}  // namespace kalvorin

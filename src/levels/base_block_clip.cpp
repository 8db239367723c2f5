/*
 * Plays an animated clip and, on each pointer move, turns its two eyes towards the pointer,
 * provided the clip hangs under the stage's root.
 */
#include "levels/base_block_clip.h"

#include <cmath>

#include "levels/level_assets.h"
#include "runtime/stage.h"

namespace kalvorin {

BaseBlockClip::BaseBlockClip(rt::Stage& stage, const rt::Clock& clock)
    : rt::Clip(level_assets::kBaseBlockClip), stage_(stage) {
    play(clock);
    stage_.pointerMoved.add(scope_, this, &BaseBlockClip::eyesFollow);
}

BaseBlockClip::~BaseBlockClip() = default;

bool BaseBlockClip::onStage() const {
    // Climbs to the topmost ancestor; a detached clip ends at some other object, or at itself.
    const rt::DisplayObject* o = this;
    while (o->parent()) o = o->parent();
    return o == &stage_.root();
}

void BaseBlockClip::eyesFollow() {
    if (!onStage()) return;
    // The clip's uniform scale leaves the angle as it is.
    const rt::Point p = globalToLocal(stage_.pointer());
    const double degrees = std::atan2(p.y, p.x) * 180.0 / M_PI;
    // An eye that the clip does not have is skipped.
    for (const char* eye : {"eye1", "eye2"})
        if (rt::DisplayObject* part = this->part(eye)) part->rotation = degrees;
}

}  // namespace kalvorin

#pragma once
// The bodies and the slider of a level model as a test finds them: in its world, by the kinds of
// their tags, the way the runner's state names them. A test that arranges the physics (moves a
// piece, parks a tower) reaches the bodies here; null when there is none, or no world.

#include <box2d/box2d.h>

#include <string_view>

#include "levels/level_model.h"

namespace model_bodies {

inline std::string_view kindOf(const b2Body* body) {
    const kalvorin::BodyTag* tag = kalvorin::LevelModel::tagOf(body);
    return tag ? std::string_view(tag->kind) : std::string_view();
}

// The newest body for which `wanted(kind)` holds.
template <class Wanted>
b2Body* newestBody(const kalvorin::LevelModel& m, Wanted wanted) {
    if (!m.world()) return nullptr;
    for (b2Body* b = m.world()->GetBodyList(); b; b = b->GetNext())
        if (wanted(kindOf(b))) return b;
    return nullptr;
}

inline bool isFixedPart(std::string_view kind) {
    return kind == "worldGround" || kind == "groundStrip" || kind == "baseBlock" ||
           kind == "staticBox" || kind == "rotor";
}

}  // namespace model_bodies

// The piece hung last (an L piece's square), whether it still hangs or has been dropped.
inline b2Body* latestPieceOf(const kalvorin::LevelModel& m) {
    return model_bodies::newestBody(m, [](std::string_view kind) {
        return !kind.empty() && !model_bodies::isFixedPart(kind) && !kind.ends_with(".bar");
    });
}
// The bar of the L piece hung last.
inline b2Body* latestBarOf(const kalvorin::LevelModel& m) {
    return model_bodies::newestBody(m,
                                    [](std::string_view kind) { return kind.ends_with(".bar"); });
}
inline b2Body* baseBlockOf(const kalvorin::LevelModel& m) {
    return model_bodies::newestBody(m, [](std::string_view kind) { return kind == "baseBlock"; });
}
inline b2Body* groundStripOf(const kalvorin::LevelModel& m) {
    return model_bodies::newestBody(m, [](std::string_view kind) { return kind == "groundStrip"; });
}
inline b2Body* rotorOf(const kalvorin::LevelModel& m) {
    return model_bodies::newestBody(m, [](std::string_view kind) { return kind == "rotor"; });
}
// The slider while a piece hangs on it.
inline b2PrismaticJoint* sliderOf(const kalvorin::LevelModel& m) {
    if (!m.world()) return nullptr;
    for (b2Joint* j = m.world()->GetJointList(); j; j = j->GetNext())
        if (j->GetType() == e_prismaticJoint) return static_cast<b2PrismaticJoint*>(j);
    return nullptr;
}

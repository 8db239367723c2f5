#pragma once
// The tower the level benchmarks measure, built on a level model alone, so that the screen's
// benchmarks and the model's share one scene: at 720 x 1280 (scale factor 1.5), the first piece
// keeps hanging on the slider and the others stand in four columns on a frozen (static) bottom
// row, as the freeze rule leaves a tower; the tallest columns reach above the top of the screen.

#include <box2d/box2d.h>

#include "levels/level_model.h"
// The tests find the model's bodies in its world the same way.
#include "levels/model_bodies.h"

namespace bench {

constexpr int kWidth = 720, kHeight = 1280;
constexpr int kColumns = 4;

inline void stackTower(kalvorin::LevelModel& m, int pieces) {
    const double s = m.layout().scale, side = 100 * s;
    const double bottom = baseBlockOf(m)->GetPosition().y * 30 - 300;
    for (int i = 1; i < pieces; ++i) {
        b2Body* hanging = latestPieceOf(m);
        b2PrismaticJoint* joint = sliderOf(m);
        m.addNewBox();
        // Swap the new piece onto the slider's place and free the one that hung before.
        m.world()->DestroyJoint(joint);
        const int row = (i - 1) / kColumns, column = (i - 1) % kColumns;
        const double x = 90 + column * (side + 30);
        hanging->SetTransform(b2Vec2(float(x / 30), float((bottom - row * (side + 1)) / 30)), 0);
        if (row == 0) hanging->SetType(b2_staticBody);
    }
    m.countDropsMade(1);  // the tower watch runs; nothing freezes or counts down at 1
}

// Every piece awake, so that each frame solves their contacts: the worst case of a settling tower.
inline void keepAwake(kalvorin::LevelModel& m) {
    for (b2Body* b = m.world()->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

}  // namespace bench

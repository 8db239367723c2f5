#pragma once
// A level model on a bare clock, built as its screen builds it (on a 480 x 800 screen at scale 1,
// with the base block's art size) but without any screen: frames run the model's own frame, and
// its outcome is collected.

#include <box2d/box2d.h>

#include <vector>

#include "levels/defs/level_table.h"
#include "levels/level_model.h"
#include "levels/model_bodies.h"
#include "runtime/clock.h"

// Puts a body at rest at (x, y) px, level and still.
inline void placeAtRest(b2Body* body, double x, double y) {
    body->SetTransform(b2Vec2(float(x / 30), float(y / 30)), 0);
    body->SetLinearVelocity(b2Vec2(0, 0));
    body->SetAngularVelocity(0);
}

// Makes the drop and takes every body dropped so far out of play: static, far left of the ground
// strip. Nothing can fall or get in the way of the sweep, so rules that depend only on the drop
// count can be reached at any count. (It parks every dynamic body but the new piece: level 10's
// rotor too.)
template <class Drop>
void parkAfterDrop(kalvorin::LevelModel& model, Drop drop) {
    std::vector<b2Body*> dropped;
    for (b2Body* b = model.world()->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) dropped.push_back(b);
    // The drop hangs the next piece, whose bodies are not in the list taken before it.
    drop();
    for (b2Body* b : dropped) {
        b->SetType(b2_staticBody);
        placeAtRest(b, -3000, 0);
    }
}

struct ModelFixture {
    static constexpr int kHalfWidth = 240;
    static constexpr int kHeight = 800;
    // The base block's art, px.
    static constexpr double kBaseWidth = 100;
    static constexpr double kBaseHeight = 99;

    explicit ModelFixture(int level, kalvorin::LevelLayout layout = {kHalfWidth, kHeight, 1, 100})
        : def(kalvorin::LevelTable::instance().row(level)) {
        model.setLevel(def, layout);
        model.build();
        model.hangFirstPiece();
        model.won.add(scope, rt::HandlerKey::token(this),
                      [this](const progress::Win& w) { wins.push_back(w); });
        model.lost.add(scope, rt::HandlerKey::token(this, 1), [this] { ++losses; });
        clock.frame.add(scope, rt::HandlerKey::token(this, 2), [this] { model.frame(); });
        model.startStopwatch();
    }

    void frames(int n) { clock.runFrames(n); }

    // Drops the hanging piece and puts it at rest on the base block's top.
    void dropOntoBase(double halfHeight) {
        b2Body* piece = latestPieceOf(model);
        model.removeJoint();
        const double top = baseBlockOf(model)->GetPosition().y * 30 - kBaseHeight / 2;
        placeAtRest(piece, baseBlockOf(model)->GetPosition().x * 30, top - halfHeight);
    }
    // Drops the hanging piece and takes it out of play (see parkAfterDrop).
    void dropAndPark() {
        parkAfterDrop(model, [this] { model.removeJoint(); });
    }

    rt::Clock clock;
    // The random part of a win's points that the model draws.
    double randomPart = 0.5;
    kalvorin::LevelModel model{clock, [this] { return randomPart; }};
    const kalvorin::LevelDefinition& def;
    rt::Scope scope;
    std::vector<progress::Win> wins;
    int losses = 0;
};

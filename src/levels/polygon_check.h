#pragma once
// Polygon shapes that the physics engine accepts. Box2D is built with its asserts on, and its
// polygon set-up stops the program on fewer than 3 or more than 8 vertices, on points that weld
// together, and on a hull without area; a level must never hand it one.

#include <box2d/box2d.h>

#include <span>

namespace kalvorin {

// Whether b2PolygonShape::Set takes these vertices without tripping an assert.
bool isAcceptedPolygon(std::span<const b2Vec2> vertices);

// The polygon of these vertices, or, where the engine would refuse them, the smallest box that
// it accepts around their bounding box (said once on stderr: it only happens with a scale factor
// that shrinks pieces to nothing).
b2PolygonShape polygonOf(std::span<const b2Vec2> vertices);

// A box of these half-extents about `centre`, each at least the engine's smallest accepted size.
b2PolygonShape boxOf(float halfWidth, float halfHeight, b2Vec2 centre = b2Vec2(0, 0),
                     float angle = 0);

}  // namespace kalvorin

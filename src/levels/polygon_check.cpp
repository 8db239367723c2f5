#include "levels/polygon_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/operator_log.h"

namespace kalvorin {

namespace {

// Box2D welds points closer than this and then needs three distinct ones.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;
// Half-extents below this give a box whose area fails the engine's mass check.
constexpr float kSmallestHalfExtent = b2_linearSlop;

float cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
    return b2Cross(a - o, b - o);
}

}  // namespace

bool isAcceptedPolygon(std::span<const b2Vec2> vertices) {
    if (vertices.size() < 3 || vertices.size() > b2_maxPolygonVertices) return false;
    std::vector<b2Vec2> points;
    for (const b2Vec2& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
        const bool welded = std::any_of(points.begin(), points.end(), [&](const b2Vec2& p) {
            return b2DistanceSquared(p, v) < kWeldDistance * kWeldDistance;
        });
        if (!welded) points.push_back(v);
    }
    if (points.size() < 3) return false;
    // Twice the hull's area must stay clear of the engine's epsilon, whatever the winding; the
    // hull of these points has at least the area of any triangle among them.
    float largest = 0;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
            for (size_t k = j + 1; k < points.size(); ++k)
                largest = std::max(largest, std::fabs(cross(points[i], points[j], points[k])));
    return largest > 100 * b2_epsilon;
}

b2PolygonShape polygonOf(std::span<const b2Vec2> vertices) {
    b2PolygonShape shape;
    if (isAcceptedPolygon(vertices)) {
        shape.Set(vertices.data(), static_cast<int32>(vertices.size()));
        return shape;
    }
    static bool told = false;
    if (!told) {
        rt::tellOperator("a piece outline too small for the physics engine became a box");
        told = true;
    }
    b2Vec2 lo(0, 0), hi(0, 0);
    bool any = false;
    for (const b2Vec2& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        lo = any ? b2Min(lo, v) : v;
        hi = any ? b2Max(hi, v) : v;
        any = true;
    }
    return boxOf(0.5f * (hi.x - lo.x), 0.5f * (hi.y - lo.y), 0.5f * (lo + hi));
}

b2PolygonShape boxOf(float halfWidth, float halfHeight, b2Vec2 centre, float angle) {
    b2PolygonShape shape;
    const auto sane = [](float h) {
        return std::isfinite(h) ? std::max(h, kSmallestHalfExtent) : kSmallestHalfExtent;
    };
    shape.SetAsBox(sane(halfWidth), sane(halfHeight), centre, angle);
    return shape;
}

}  // namespace kalvorin

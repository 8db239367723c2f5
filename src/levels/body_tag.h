#pragma once
// What the level knows of each body it made: its kind, for the runner's state report and for the
// screen to find the body's picture by. A body's user data points at its tag; the level owns the
// tags for its whole life, so a tag outlives every body that points at it.

#include <string>

namespace kalvorin {

struct BodyTag {
    std::string kind;
};

}  // namespace kalvorin

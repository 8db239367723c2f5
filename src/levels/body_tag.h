#pragma once
// What the level knows of each body it made: its kind (for the runner's state report) and the
// picture that follows it. A body's user data points at its tag; the level owns the tags for its
// whole life, so a tag outlives every body that points at it.

#include <string>

#include "runtime/display.h"

namespace kalvorin {

struct BodyTag {
    std::string kind;
    rt::DisplayPtr picture;  // null: the frame loop's picture sync passes over the body
};

}  // namespace kalvorin

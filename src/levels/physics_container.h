#pragma once
// The play area of a level: the display group in which the pictures that follow the level's
// bodies, the base block, the backdrop and the result panels are shown. The world itself belongs
// to the level model.

#include "runtime/display.h"

namespace kalvorin {

class PhysicsContainer : public rt::Group {};

}  // namespace kalvorin

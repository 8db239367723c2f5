#pragma once
// The pictures of piece bodies: the body's outline filled with the piece's texture, the texture
// centred on the picture's origin (the body's origin). Drawn once when made; the frame loop only
// moves and turns them.

#include <vector>

#include "runtime/display.h"
#include "runtime/geometry.h"

namespace kalvorin {

// A polygon body's picture, from its vertices in metres, with a black hairline outline.
class userData : public rt::Shape {
  public:
    userData(const std::vector<rt::Point>& verticesInMetres, rt::BitmapPtr texture);
    const rt::BitmapPtr& texture() const { return texture_; }

  private:
    rt::BitmapPtr texture_;
};

// A circle body's picture, centre and radius in px, with a black outline 1 px thick.
class userData2Circle : public rt::Shape {
  public:
    userData2Circle(double centreX, double centreY, double radius, rt::BitmapPtr texture);
    const rt::BitmapPtr& texture() const { return texture_; }

  private:
    rt::BitmapPtr texture_;
};

}  // namespace kalvorin

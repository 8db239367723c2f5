/*
 * Draws each body's outline once, in the constructor, as a path filled with the piece's texture.
 * Polygons arrive in metres and are converted to pixels here, while circles already come in
 * pixels.
 */
#include "levels/body_pictures.h"

#include "levels/level_geometry.h"

namespace kalvorin {

namespace {
constexpr std::uint32_t kOutlineColour = 0x000000;

// Puts the texture's centre on the picture's origin and tiles it beyond its edges.
void beginTextureFill(rt::Shape& shape, const rt::BitmapPtr& texture) {
    // A 64 by 32 texture is shifted by (-32, -16), which puts its middle on the origin.
    const rt::Matrix centred =
        rt::Matrix::translation(-texture->width() / 2.0, -texture->height() / 2.0);
    shape.beginBitmapFill(texture, centred, true, true);
}
}  // namespace

userData::userData(const std::vector<rt::Point>& verticesInMetres, rt::BitmapPtr texture)
    : texture_(std::move(texture)) {
    lineStyle(0, kOutlineColour, 1);
    beginTextureFill(*this, texture_);
    // With no vertices no path is drawn; front() on an empty vector would be undefined.
    if (!verticesInMetres.empty()) {
        const rt::Point first = verticesInMetres.front();
        moveTo(first.x * PixelsInMeter, first.y * PixelsInMeter);
        for (size_t i = 1; i < verticesInMetres.size(); ++i)
            lineTo(verticesInMetres[i].x * PixelsInMeter, verticesInMetres[i].y * PixelsInMeter);
        // Returns to the first vertex so that the outline is closed.
        lineTo(first.x * PixelsInMeter, first.y * PixelsInMeter);
    }
    endFill();
}

userData2Circle::userData2Circle(double centreX, double centreY, double radius,
                                 rt::BitmapPtr texture)
    : texture_(std::move(texture)) {
    lineStyle(1, kOutlineColour, 1);
    beginTextureFill(*this, texture_);
    drawCircle(centreX, centreY, radius);
    endFill();
}

}  // namespace kalvorin

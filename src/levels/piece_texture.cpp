#include "levels/piece_texture.h"

#include <algorithm>
#include <cmath>

namespace kalvorin {

namespace {
int scaledSide(int side, double factor) {
    const int scaled = static_cast<int>(side * factor);
    return scaled == 0 ? 1 : scaled;
}
}  // namespace

rt::BitmapPtr scaleBitmapData(const rt::BitmapData& bitmap, double factor) {
    const double f = std::fabs(factor);
    const int width = scaledSide(bitmap.width(), f);
    const int height = scaledSide(bitmap.height(), f);
    auto scaled = std::make_shared<rt::BitmapData>(width, height, bitmap.transparent());
    const rt::Matrix m = rt::Matrix::scaling(f, f).then(
        rt::Matrix::translation((width - bitmap.width()) / 2.0, (height - bitmap.height()) / 2.0));
    scaled->draw(bitmap, m, false);
    return scaled;
}

rt::BitmapPtr pieceTexture(const std::string& clip, double width, double height, double s) {
    rt::Clip art(clip);
    if (s < 1) {
        // Below 1 the two steps would leave the art smaller than the body, with white bars
        // around it: draw it once, scaled to the body's size, instead.
        auto drawn = std::make_shared<rt::BitmapData>(std::max(1, static_cast<int>(width * s)),
                                                      std::max(1, static_cast<int>(height * s)));
        drawn->draw(art, rt::Matrix::scaling(s, s));
        return drawn;
    }
    rt::BitmapData drawn(static_cast<int>(width * s), static_cast<int>(height * s), true);
    drawn.draw(art);
    return scaleBitmapData(drawn, s);
}

}  // namespace kalvorin

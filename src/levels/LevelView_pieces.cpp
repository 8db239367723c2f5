// The pieces' pictures: each piece the model hangs gets a picture of its outline filled with its
// kind's texture, which the frame loop then moves after its body.

#include "levels/LevelView.h"
#include "levels/body_pictures.h"
#include "levels/level_geometry.h"
#include "levels/physics_container.h"
#include "levels/piece_catalogue.h"
#include "levels/piece_texture.h"

namespace kalvorin {

void LevelView::showHungPiece(const std::vector<HungPart>& parts) {
    // Raised above everything in the play area, so the new piece draws over the backdrop, the
    // base block and the lamp.
    worldUIContainer->addChild(container);
    for (const HungPart& part : parts) {
        rt::DisplayPtr picture = pieceBodyPicture(*part.shape);
        container->addChild(picture);
        pictures_[LevelModel::tagOf(part.body)] = std::move(picture);
    }
    drop->click.add(scope, this, &LevelView::removeJoint);
}

rt::DisplayPtr LevelView::pieceBodyPicture(const PieceShape& shape) {
    const double s = curScaleFactor;
    rt::BitmapPtr& texture =
        pieceTextures_[{shape.clip, shape.textureWidth, shape.textureHeight, s}];
    if (!texture) texture = pieceTexture(shape.clip, shape.textureWidth, shape.textureHeight, s);
    if (shape.isCircle()) return std::make_shared<userData2Circle>(0, 0, shape.radius * s, texture);
    return std::make_shared<userData>(inMetres(scaledOutline(shape, s)), texture);
}

rt::DisplayPtr LevelView::pictureOf(const b2Body* body) const {
    const auto found = pictures_.find(LevelModel::tagOf(body));
    return found == pictures_.end() ? nullptr : found->second;
}

void LevelView::followBodies() {
    model_.forEachBody([this](const BodyReading& body) {
        const auto found = pictures_.find(body.tag);
        if (found == pictures_.end()) return;
        rt::DisplayObject& picture = *found->second;
        picture.x = body.x;
        picture.y = body.y;
        picture.rotation = body.angleDegrees;
    });
}

}  // namespace kalvorin

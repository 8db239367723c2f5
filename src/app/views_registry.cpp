/*
 * Ties each screen name to a factory, so a view is built when its factory is called and not at
 * registration. platform.views must already exist.
 */
#include "app/Kalvorin.h"
#include "levels/LevelView.h"
#include "runtime/platform.h"
#include "ui/screens.h"
#include "views/KalvorHomeView.h"
#include "views/chooseLevel.h"
#include "views/fbHighscore.h"
#include "views/trophies.h"

namespace {
template <class V>
void add(rt::Platform& p, const std::string& name) {
    // The lambda captures nothing, so it keeps no reference to p or name.
    p.views->registerView(name, [](rt::Context& c) { return std::make_unique<V>(c); });
}
}  // namespace

void registerViews(rt::Platform& platform) {
    add<KalvorHomeView>(platform, screens::kHome);
    add<chooseLevel>(platform, screens::kGrid);
    add<trophies>(platform, screens::kTrophies);
    add<fbHighscore>(platform, screens::kFriends);
    add<kalvorin::LevelView>(platform, screens::kLevel);
}

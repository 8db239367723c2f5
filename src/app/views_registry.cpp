#include "app/Kalvorin.h"
#include "levels/LevelView.h"
#include "runtime/platform.h"
#include "views/KalvorHomeView.h"
#include "views/chooseLevel.h"
#include "views/fbHighscore.h"
#include "views/trophies.h"

namespace {
template <class V>
void add(rt::Platform& p, const std::string& name) {
    p.views->registerView(name, [](rt::Context& c) { return std::make_unique<V>(c); });
}
}  // namespace

void registerViews(rt::Platform& platform) {
    add<KalvorHomeView>(platform, "KalvorHomeView");
    add<chooseLevel>(platform, "chooseLevel");
    add<trophies>(platform, "trophies");
    add<fbHighscore>(platform, "fbHighscore");
    add<kalvorin::LevelView>(platform, "LevelView");
}

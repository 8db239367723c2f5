// At every accepted logical screen, every control of every screen lies on the screen and outside
// the banner: the home screen, the grid and its settings callout, the trophy screen and its share
// callout, the friends' screen, and a level with its instruction pages, settings callout, win
// panel and loss panel.
#include <gtest/gtest.h>

#include <set>

#include "levels/LevelView.h"
#include "runtime/view_stack.h"
#include "support/game_fixture.h"

namespace {

struct Box {
    double x, y, w, h;
    bool overlaps(const Box& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

Box boxOf(const Json& control) {
    return {control["x"].num(), control["y"].num(), control["w"].num(), control["h"].num()};
}

class SizeCheck {
  public:
    SizeCheck(int w, int h) : w_(w), h_(h) {
        GameOptions o;
        o.platform.width = w;
        o.platform.height = h;
        game = std::make_unique<Game>(o);
        game->frames(40);
    }

    // Checks the shown controls; `expected` must be among them.
    void check(const std::string& where, const std::set<std::string>& expected) {
        SCOPED_TRACE(std::to_string(w_) + "x" + std::to_string(h_) + ", " + where);
        const Json state = game->state();
        const Json* banner = nullptr;
        for (const Json& c : state["controls"].arr())
            if (c["id"].str() == "banner") banner = &c;
        ASSERT_NE(banner, nullptr);
        const Box bannerBox = boxOf(*banner);
        std::set<std::string> seen;
        for (const Json& c : state["controls"].arr()) {
            const std::string id = c["id"].str();
            // The content groups fill the screen under everything, the banner included.
            if (!c["visible"].boolean() || id == "banner" || id == "vgroup1") continue;
            seen.insert(id);
            const Box b = boxOf(c);
            EXPECT_TRUE(b.x >= -0.5 && b.y >= -0.5 && b.x + b.w <= w_ + 0.5 &&
                        b.y + b.h <= h_ + 0.5)
                << id << " at " << b.x << "," << b.y << " " << b.w << "x" << b.h;
            EXPECT_FALSE(b.overlaps(bannerBox)) << id << " at " << b.x << "," << b.y << " " << b.w
                                                << "x" << b.h << " is under the banner";
        }
        for (const std::string& id : expected) EXPECT_TRUE(seen.count(id)) << id << " is not shown";
    }

    std::unique_ptr<Game> game;

  private:
    int w_, h_;
};

std::set<std::string> allTiles() {
    std::set<std::string> out{"calloutB", "pointsLbl"};
    for (int n = 1; n <= 40; ++n) out.insert("lvl" + std::to_string(n));
    return out;
}

class ScreenSizes : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ScreenSizes, EveryControlLiesOnTheScreenAndOutsideTheBanner) {
    const auto [w, h] = GetParam();
    SizeCheck s(w, h);
    Game& g = *s.game;
    for (int n = 1; n <= 39; ++n) g.store->set("Lvl" + std::to_string(n), 1);

    s.check("home", {"myImage", "myImage2", "myImage4"});

    g.ok("tap myImage");
    g.waitMs(1600);
    ASSERT_EQ(g.topView(), "chooseLevel");
    s.check("grid", allTiles());
    g.ok("tap calloutB");
    g.waitMs(100);
    s.check("grid, settings", {"img1", "img2"});
    g.ok("key back");
    g.waitMs(400);

    g.ok("key back");  // home
    g.waitMs(400);
    g.ok("tap myImage2");
    g.waitMs(400);
    ASSERT_EQ(g.topView(), "trophies");
    s.check("trophies", {"zurueck", "shareBtn"});
    g.ok("tap shareBtn");
    g.waitMs(100);
    s.check("trophies, share", {"fb", "twitter", "email"});

    // The friends' screen, left before it asks the server.
    g.platform->clock.dispatch([&] {
        g.platform->views->popAll();
        g.platform->views->pushView("fbHighscore", std::vector<std::string>{});
    });
    g.waitMs(350);
    s.check("friends", {"zurueck", "shareBtn", "list"});

    g.ok("level 1");
    g.waitMs(400);
    s.check("level 1, instructions", {"img22"});
    g.ok("tap img22");
    g.ok("tap img22");
    s.check("level 1", {"drop", "calloutB"});
    g.ok("tap calloutB");
    s.check("level 1, settings", {"img1", "img2"});
    g.ok("tap img1");  // the sound switch, leaving the callout open
    g.ok("key back");

    // The win panel, however the win came.
    auto win = [&] {
        g.platform->clock.dispatch([&] {
            auto* level = dynamic_cast<kalvorin::LevelView*>(g.platform->views->activeView());
            ASSERT_NE(level, nullptr);
            level->model().winCountdownOver();
        });
        g.waitMs(3000);
    };
    g.ok("level 3");
    g.waitMs(400);
    win();
    s.check("level 3, win", {"buttonforward", "backwards", "tryagain"});

    for (const char* line : {"level 2", "wait 400", "tap drop", "frames 60", "wait 2100"})
        g.ok(line);
    s.check("level 2, loss", {"backwards", "tryagain"});
}

INSTANTIATE_TEST_SUITE_P(Accepted, ScreenSizes,
                         ::testing::Values(std::pair{480, 800}, std::pair{480, 854},
                                           std::pair{720, 1280}, std::pair{1080, 1920},
                                           std::pair{800, 1280}, std::pair{800, 800}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace

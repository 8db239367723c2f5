// The road of one game through the runner: home, play, the grid, level 1, a win, back on the
// grid with the next tile open and the stars shown.
#include <gtest/gtest.h>

#include "runtime/scratch_dir.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"
#include "runtime/view_stack.h"
#include "support/game_fixture.h"

namespace {

TEST(Road, HomePlayGridLevelOneWinAndBackOnTheGrid) {
    ScratchDir dir;
    GameOptions o;
    o.storeFile = dir / "progress.db";
    Game g(o);
    if (!g.platform->views->knows("LevelView")) GTEST_SKIP() << "no level screen in this build";
    g.frames(40);
    g.ok("tap myImage");
    g.waitMs(1600);
    ASSERT_EQ(g.topView(), "chooseLevel");
    g.ok("tap lvl1");
    g.waitMs(600);
    ASSERT_EQ(g.topView(), "LevelView");
    g.ok("tap img22");  // the two instruction pages
    g.ok("tap img22");

    // Drop while the piece swings towards the base block from the left.
    for (int frame = 0; frame < 300; ++frame) {
        g.frames(1);
        const Json level = g.state()["level"];
        if (level["hanging"].boolean() && level["bodies"][0]["x"].num() > 125) break;
    }
    g.ok("tap drop");
    g.waitMs(4000);
    ASSERT_EQ(g.store->get("Lvl1"), rt::StoredValue::ofNumber(1)) << "level 1 was not won";

    g.ok("tap backwards");
    g.waitMs(800);
    ASSERT_EQ(g.topView(), "chooseLevel");
    EXPECT_EQ(g.stackSize(), 1u);
    const Json tiles = g.state()["grid"]["tiles"];
    EXPECT_TRUE(tiles[0]["open"].boolean());
    EXPECT_TRUE(tiles[1]["open"].boolean());
    EXPECT_FALSE(tiles[2]["open"].boolean());
    const int stars = int(rt::asCounter(g.store->get("punktelvl1")));
    EXPECT_GE(stars, 1);
    EXPECT_EQ(tiles[0]["picture"].str(), "lvl1star" + std::to_string(stars));
}

}  // namespace

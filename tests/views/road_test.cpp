// The road of one game through the runner: home, play, the grid, level 1, a win, back on the
// grid with the next tile open and the stars shown.
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/scratch_dir.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"
#include "runtime/view_stack.h"
#include "support/game_fixture.h"

namespace {

GameOptions onStoreFile(const ScratchDir& dir) {
    GameOptions o;
    o.storeFile = dir / "progress.db";
    return o;
}

// Past the splash, play, and the loading second: the grid is shown.
void playIntoTheGrid(Game& g) {
    g.frames(40);
    g.ok("tap myImage");
    g.waitMs(1600);
}

TEST(Road, HomePlayGridLevelOneWinAndBackOnTheGrid) {
    ScratchDir dir;
    Game g(onStoreFile(dir));
    playIntoTheGrid(g);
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

// The last level as a player reaches it: levels 1 to 39 won, play, the grid, tile 40, the drops
// of level 40's script, the finish picture closed, the forward button back to the grid.
TEST(Road, FromHomeThroughTheGridIntoTheLastLevelAndBackWithEveryTileOpen) {
    ScratchDir dir;
    Game g(onStoreFile(dir));
    for (int n = 1; n <= 39; ++n) g.store->set("Lvl" + std::to_string(n), 1);
    playIntoTheGrid(g);
    ASSERT_EQ(g.topView(), "chooseLevel");
    ASSERT_TRUE(g.state()["grid"]["tiles"][39]["open"].boolean());
    g.ok("tap lvl40");

    // The script opens the level itself; here the tile has done that.
    std::ifstream in(std::string(KALVORIN_TEST_DIR) + "/scenarios/level40_win.txt");
    ASSERT_TRUE(in.good());
    for (std::string line; std::getline(in, line);)
        if (line.rfind("level ", 0) != 0) g.ok(line);

    ASSERT_EQ(g.store->get("Lvl40"), rt::StoredValue::ofNumber(1)) << "level 40 was not won";
    ASSERT_EQ(g.topView(), "chooseLevel");
    EXPECT_EQ(g.stackSize(), 1u);
    g.waitMs(300);
    const Json tiles = g.state()["grid"]["tiles"];
    ASSERT_EQ(tiles.size(), 40u);
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_TRUE(tiles[i]["open"].boolean()) << "tile " << i + 1;
}

}  // namespace

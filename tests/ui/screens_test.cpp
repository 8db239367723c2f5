/*
 * Checks the typed push calls against the shell's view registry by running them in a game and
 * reading the top view's name, then checks the readers that turn a screen's std::any data back
 * into typed values.
 */
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <functional>

#include "runtime/clock.h"
#include "support/game_fixture.h"

namespace {

// Each typed call opens the screen that the shell registered under that call's name, with the
// data the screen reads back.
TEST(Screens, EveryTypedPushOpensTheScreenRegisteredUnderItsName) {
    Game g;
    struct Case {
        const char* name;
        std::function<void(rt::ViewStack&)> push;
    };
    const Case cases[] = {
        {screens::kHome, [](rt::ViewStack& v) { screens::pushHome(v); }},
        {screens::kGrid, [](rt::ViewStack& v) { screens::pushGrid(v); }},
        {screens::kTrophies, [](rt::ViewStack& v) { screens::pushTrophies(v); }},
        {screens::kFriends,
         [](rt::ViewStack& v) {
             screens::pushFriends(v, {"7", "9"});
         }},
        {screens::kLevel, [](rt::ViewStack& v) { screens::pushLevel(v, 3); }},
    };
    // A screen added to kAll without a case here fails at this count instead of going untested.
    ASSERT_EQ(std::size(screens::kAll), std::size(cases));
    for (const Case& c : cases) {
        EXPECT_TRUE(g.platform->views->knows(c.name)) << c.name;
        // The push runs inside a clock event, and one frame passes before the top view is read.
        g.platform->clock.dispatch([&] { c.push(*g.platform->views); });
        g.frames(1);
        EXPECT_EQ(g.topView(), c.name);
    }
}

TEST(Screens, TheDataAScreenIsPushedWithReadsBack) {
    EXPECT_EQ(screens::levelOf(std::any(12)), 12);
    // Missing data is an error for a level, while missing friend ids read as an empty list.
    EXPECT_THROW(screens::levelOf(std::any()), std::invalid_argument);
    EXPECT_EQ(screens::friendIdsOf(std::any(std::vector<std::string>{"1", "2"})),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(screens::friendIdsOf(std::any()).empty());
}

}  // namespace

// What a server process remembers of the players: only while it hears every commit, never a read
// that could be older than a commit it heard, and nothing from before it last stopped hearing.

#include "server/player_cache.h"

#include <gtest/gtest.h>

namespace {

using scores::Player;
using scores::PlayerCache;

std::string shown(const PlayerCache::Lookup& l) {
    std::string text;
    for (const Player& p : l.found)
        text += p.id + "=" + p.username + ":" + std::to_string(p.points) + " ";
    for (const std::string& id : l.missing) text += id + "? ";
    return text;
}

TEST(PlayerCache, RemembersReadsAndCommitsOnlyWhileItHearsEveryCommit) {
    PlayerCache cache;
    // Not hearing: the database is asked for everything, and nothing is kept.
    EXPECT_FALSE(cache.lookup({"1"}).used);
    cache.write({"1", "Ann", 10});
    cache.hearing(true);
    auto first = cache.lookup({"1", "2", "3"});
    ASSERT_TRUE(first.used);
    EXPECT_EQ(shown(first), "1? 2? 3? ");

    // The database's answer: 1 is Ann's, 2 and 3 are no one's, and both are remembered.
    cache.remember(first.era, first.missing, {{"1", "Ann", 10}});
    EXPECT_EQ(shown(cache.lookup({"1", "2", "3"})), "1=Ann:10 ");
    // A commit, this process's or another's, writes over what is known, found or not.
    cache.write({"2", "Bob", 20});
    cache.write({"1", "Anna", 30});
    EXPECT_EQ(shown(cache.lookup({"1", "2", "3", "4"})), "1=Anna:30 2=Bob:20 4? ");
}

TEST(PlayerCache, AReadOlderThanWhatItHeardOrThanItsForgettingLeavesNothing) {
    PlayerCache cache;
    cache.hearing(true);
    // A read begins; a commit of player 1 is heard before the read's rows come back: the rows may
    // predate the commit, so the commit stands.
    auto read = cache.lookup({"1", "2"});
    cache.write({"1", "Ann", 50});
    cache.remember(read.era, read.missing, {{"1", "Ann", 10}, {"2", "Bob", 5}});
    EXPECT_EQ(shown(cache.lookup({"1", "2"})), "1=Ann:50 2=Bob:5 ");

    // The notifications stopped and came back while a read was under way: what it brings could
    // miss a commit that no one heard.
    auto during = cache.lookup({"3"});
    cache.hearing(false);
    EXPECT_FALSE(cache.lookup({"1"}).used);
    cache.hearing(true);
    cache.remember(during.era, during.missing, {{"3", "Cy", 7}});
    EXPECT_EQ(shown(cache.lookup({"1", "3"})), "1? 3? ");
}

TEST(PlayerCache, PastItsSizeItStartsAgainFromNothing) {
    PlayerCache cache(3);
    cache.hearing(true);
    auto read = cache.lookup({"1", "2", "3"});
    cache.remember(read.era, read.missing, {});
    EXPECT_EQ(shown(cache.lookup({"1", "2", "3"})), "");
    cache.write({"4", "Di", 1});  // a fourth: everything else goes
    EXPECT_EQ(shown(cache.lookup({"1", "4"})), "4=Di:1 1? ");
    // A read from before the new start is not taken.
    cache.remember(read.era, read.missing, {});
    EXPECT_EQ(shown(cache.lookup({"1"})), "1? ");
}

}  // namespace

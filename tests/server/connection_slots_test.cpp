// How connections share the server's slots: the unit the per-address limits count, a group (and
// an IPv6 /48) held to its share, the longest idle connection giving up its slot, and a refusal
// only when no slot is idle, which hurries the heads begun but not finished.

#include "server/connection_slots.h"

#include <gtest/gtest.h>

#include "server/address_group.h"

namespace {

TEST(AddressGroup, AnIpv6HostCountsAsItsSlash64WithinItsSlash48AndSpellingsOfOneHostAreOne) {
    struct Case {
        std::string address, group, block, canonical;
    };
    const std::vector<Case> cases = {
        {"203.0.113.7", "203.0.113.7", "", "203.0.113.7"},
        {"127.0.0.2", "127.0.0.2", "", "127.0.0.2"},
        {"::ffff:203.0.113.7", "203.0.113.7", "", "203.0.113.7"},
        {"::FFFF:127.0.0.1", "127.0.0.1", "", "127.0.0.1"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64", "2001:db8:1::/48",
         "2001:db8:1:2:aaaa:bbbb:cccc:dddd"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64", "2001:db8:1::/48", "2001:db8:1:2::1"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64", "2001:db8:1::/48", "2001:db8:1:3::1"},
        {"2001:0db8:0001:00ff:0:0:0:1", "2001:db8:1:ff::/64", "2001:db8:1::/48",
         "2001:db8:1:ff::1"},
        {"::1", "::/64", "::/48", "::1"},
        {"not an address", "not an address", "", ""},
        {"localhost", "localhost", "", ""},
        {"nan", "nan", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scores::addressGroup(c.address), c.group) << c.address;
        EXPECT_EQ(scores::addressBlock(c.address), c.block) << c.address;
        EXPECT_EQ(scores::canonicalAddress(c.address), c.canonical) << c.address;
    }
}

TEST(ConnectionSlots, AGroupAtItsShareDisplacesItsOwnLongestIdleOrIsRefused) {
    scores::ConnectionSlots slots(10, 2);
    EXPECT_TRUE(slots.admit(1, "a").admitted);
    EXPECT_TRUE(slots.admit(2, "a").admitted);
    // Both busy with a request: a third of the group is refused, another group is not.
    EXPECT_FALSE(slots.admit(3, "a").admitted);
    EXPECT_TRUE(slots.admit(4, "b").admitted);

    slots.idle(2);
    slots.idle(1);
    slots.idle(4);
    // The group's longest idle gives way, not another group's even though it waited longer.
    auto admission = slots.admit(5, "a");
    EXPECT_TRUE(admission.admitted);
    EXPECT_EQ(admission.displaced, 2u);
    slots.busy(1);  // a request begins on it: it keeps its slot
    EXPECT_FALSE(slots.admit(6, "a").admitted);
    slots.release(2);  // the displaced one's end frees nothing more
    EXPECT_EQ(slots.held(), 3u);
}

TEST(ConnectionSlots, AFullServerDisplacesTheLongestIdleOfAnyGroupElseItIsFull) {
    scores::ConnectionSlots slots(3, 3);
    for (scores::ConnectionSlots::Id id : {1, 2, 3}) ASSERT_TRUE(slots.admit(id, "a").admitted);
    EXPECT_TRUE(slots.full());
    EXPECT_FALSE(slots.admit(4, "b").admitted);
    slots.idle(3);
    slots.idle(2);
    EXPECT_FALSE(slots.full());
    EXPECT_EQ(slots.admit(5, "b").displaced, 3u);
    EXPECT_EQ(slots.admit(6, "c").displaced, 2u);
    EXPECT_TRUE(slots.full());
    slots.release(1);
    EXPECT_FALSE(slots.full());
    EXPECT_EQ(slots.held(), 2u);
}

TEST(ConnectionSlots, TheProxyInFrontIsHeldOnlyToTheTotal) {
    scores::ConnectionSlots slots(4, 1, "10.0.0.1");
    EXPECT_TRUE(slots.admit(1, "10.0.0.1").admitted);
    EXPECT_TRUE(slots.admit(2, "10.0.0.1").admitted);
    EXPECT_TRUE(slots.admit(3, "10.0.0.1").admitted);
    EXPECT_TRUE(slots.admit(4, "a").admitted);
    EXPECT_FALSE(slots.admit(5, "b").admitted);  // the total is reached, none idle
    EXPECT_FALSE(slots.admit(6, "a").admitted);  // any other address keeps its share
}

// A host handed a /56 has many /64s; their /48 in all holds one share, and when it is at it the
// /48's own idle connections give way, whichever /64 they are in, and never another's.
TEST(ConnectionSlots, AnIpv6Slash48HoldsOneShareHoweverManySlash64sItHas) {
    scores::ConnectionSlots slots(100, 3);
    const auto in48 = [](int n) { return "2001:db8:1:" + std::to_string(n) + "::1"; };
    const auto admit = [&](scores::ConnectionSlots::Id id, const std::string& address) {
        return slots.admit(id, scores::addressGroup(address), scores::addressBlock(address));
    };
    for (scores::ConnectionSlots::Id id : {1, 2, 3}) ASSERT_TRUE(admit(id, in48(int(id))).admitted);
    EXPECT_FALSE(admit(4, in48(20)).admitted);  // a fourth /64, the same /48
    EXPECT_TRUE(admit(5, "2001:db8:2:1::1").admitted);
    slots.idle(5);  // another /48's idle connection is not this one's to take
    EXPECT_FALSE(admit(6, in48(21)).admitted);
    slots.idle(2);
    EXPECT_EQ(admit(7, in48(22)).displaced, 2u);
    EXPECT_EQ(slots.held(), 4u);
    // The proxy's block holds no share either.
    scores::ConnectionSlots behindProxy(100, 1, scores::addressGroup("2001:db8:9::1"));
    for (scores::ConnectionSlots::Id id : {1, 2, 3})
        EXPECT_TRUE(behindProxy
                        .admit(id, scores::addressGroup("2001:db8:9::1"),
                               scores::addressBlock("2001:db8:9::1"))
                        .admitted);
    EXPECT_TRUE(behindProxy.admit(4, "2001:db8:9:1::/64", "2001:db8:9::/48").admitted);
}

// A client that reset its connection before the server took it leaves no address: its slot is
// counted under no group's name, and given back like any other.
TEST(ConnectionSlots, AConnectionWhoseAddressWasLostGivesItsSlotBack) {
    scores::ConnectionSlots slots(10, 1);
    for (scores::ConnectionSlots::Id id : {1, 2, 3}) {
        ASSERT_TRUE(slots.admit(id, "").admitted) << id;
        slots.release(id);
    }
    EXPECT_EQ(slots.held(), 0u);
}

// A head begun is not displaced; a refusal names the heads begun of the scope that is at its
// limit, each once, and nothing of another scope.
TEST(ConnectionSlots, ARefusalHurriesTheHeadsBegunOfItsScopeOnce) {
    scores::ConnectionSlots slots(4, 2);
    ASSERT_TRUE(slots.admit(1, "a").admitted);
    ASSERT_TRUE(slots.admit(2, "a").admitted);
    ASSERT_TRUE(slots.admit(3, "b").admitted);
    slots.idle(1);
    slots.begun(1);
    slots.begun(2);
    slots.begun(3);
    const auto refused = slots.admit(4, "a");
    EXPECT_FALSE(refused.admitted);
    EXPECT_EQ(refused.hurried, (std::vector<scores::ConnectionSlots::Id>{1, 2}));
    EXPECT_TRUE(slots.admit(5, "a").hurried.empty());
    ASSERT_TRUE(slots.admit(6, "b").admitted);  // the last slot
    const auto full = slots.admit(7, "c");
    EXPECT_FALSE(full.admitted);
    EXPECT_EQ(full.hurried, (std::vector<scores::ConnectionSlots::Id>{3}));
    // A hurried head that finishes and is answered waits again like any other.
    slots.busy(1);
    slots.idle(1);
    EXPECT_EQ(slots.admit(8, "c").displaced, 1u);
    // New connections waiting for a full server hurry every head begun, once.
    slots.begun(8);
    EXPECT_EQ(slots.hurryEveryone(), (std::vector<scores::ConnectionSlots::Id>{8}));
    EXPECT_TRUE(slots.hurryEveryone().empty());
}

}  // namespace

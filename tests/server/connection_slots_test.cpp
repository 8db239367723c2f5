// How connections share the server's slots: the unit the per-address limits count, a group held
// to its share, the longest idle connection giving up its slot, and a refusal only when every
// slot is busy with a request.

#include "server/connection_slots.h"

#include <gtest/gtest.h>

#include "server/address_group.h"

namespace {

TEST(AddressGroup, AnIpv6HostCountsAsItsSlash64) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"203.0.113.7", "203.0.113.7"},
        {"127.0.0.2", "127.0.0.2"},
        {"::ffff:203.0.113.7", "203.0.113.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, group] : cases) EXPECT_EQ(scores::addressGroup(address), group);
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

}  // namespace

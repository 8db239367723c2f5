#pragma once
// The unit that the per-address limits count: one IPv4 address, or one IPv6 /64. A single IPv6
// host is usually handed a whole /64, so counting its addresses one by one would let it take as
// many turns and connections as it likes.

#include <string>

namespace scores {

// "203.0.113.7" for an IPv4 address (also when written as ::ffff:203.0.113.7), "2001:db8:1:2::/64"
// for any address of that IPv6 /64; text that is no address is returned as it is.
std::string addressGroup(const std::string& address);

}  // namespace scores

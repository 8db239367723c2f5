#pragma once
// The units that the per-address limits count: one IPv4 address, or one IPv6 /64. A single IPv6
// host is usually handed a whole /64, so counting its addresses one by one would let it take as
// many turns and connections as it likes. A host handed a /56 or a /48 has many /64s: for the
// connection slots its /48 in all is held to one share as well.

#include <string>

namespace scores {

// "203.0.113.7" for an IPv4 address (also when written as ::ffff:203.0.113.7), "2001:db8:1:2::/64"
// for any address of that IPv6 /64; text that is no address is returned as it is.
std::string addressGroup(const std::string& address);

// "2001:db8:1::/48" for any address of that IPv6 /48; empty for an IPv4 address (however
// written) and for text that is no address.
std::string addressBlock(const std::string& address);

// The address in one spelling, so that two spellings of one host compare equal: IPv4 also when
// written as ::ffff:127.0.0.1, IPv6 in its shortest form. Empty when the text is no address
// ("localhost", "").
std::string canonicalAddress(const std::string& text);

}  // namespace scores

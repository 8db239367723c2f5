#include "server/address_group.h"

#include <boost/asio/ip/address.hpp>
#include <optional>

namespace scores {

namespace {

namespace ip = boost::asio::ip;

// The address, an IPv4 one also when it came as a v4-mapped IPv6 address.
std::optional<ip::address> parsed(const std::string& text) {
    boost::system::error_code ec;
    const auto address = ip::make_address(text, ec);
    if (ec) return std::nullopt;
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    return address;
}

// The IPv6 network of the first `bits` bits (a multiple of 8) around the address.
std::string v6Prefix(const ip::address_v6& address, std::size_t bits) {
    auto bytes = address.to_bytes();
    for (std::size_t i = bits / 8; i < bytes.size(); ++i) bytes[i] = 0;
    return ip::address_v6(bytes).to_string() + "/" + std::to_string(bits);
}

}  // namespace

std::string addressGroup(const std::string& address) {
    const auto a = parsed(address);
    if (!a) return address;
    return a->is_v4() ? a->to_string() : v6Prefix(a->to_v6(), 64);
}

std::string addressBlock(const std::string& address) {
    const auto a = parsed(address);
    return a && a->is_v6() ? v6Prefix(a->to_v6(), 48) : std::string();
}

std::string canonicalAddress(const std::string& text) {
    const auto a = parsed(text);
    return a ? a->to_string() : std::string();
}

}  // namespace scores

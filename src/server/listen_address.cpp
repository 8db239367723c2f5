/*
 * Splits the text at its last colon, then has Asio parse the address and strtol the port; a host
 * name is refused, not looked up.
 */
#include "server/listen_address.h"

#include <cstdlib>

namespace scores {

std::optional<boost::asio::ip::tcp::endpoint> parseListenAddress(const std::string& listen,
                                                                 std::string& error) {
    // The last colon, since an IPv6 address holds others: "[::1]:0" gives "[::1]" and "0".
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos) {
        error = "takes ADDR:PORT, got \"" + listen + "\"";
        return std::nullopt;
    }
    std::string host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string portText = listen.substr(colon + 1);
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(host, ec);
    char* end = nullptr;
    const long port = std::strtol(portText.c_str(), &end, 10);
    // A number too big for long comes back from strtol as LONG_MAX, so the range check refuses it
    // too.
    if (ec || portText.empty() || *end != '\0' || port < 0 || port > 65535) {
        error = "takes an IP address and a port from 0 to 65535, got \"" + listen + "\"";
        return std::nullopt;
    }
    return boost::asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port));
}

}  // namespace scores

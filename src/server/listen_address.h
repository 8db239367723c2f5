#pragma once
// The "ADDR:PORT" that the server listens on, read once: the command line refuses a bad one
// before anything starts, and the HTTP server binds what it names.

#include <boost/asio/ip/tcp.hpp>
#include <optional>
#include <string>

namespace scores {

// "127.0.0.1:8080", "[::1]:0" (port 0: one the system chooses). Nothing when the text is no such
// address, with the reason in `error`.
std::optional<boost::asio::ip::tcp::endpoint> parseListenAddress(const std::string& listen,
                                                                 std::string& error);

}  // namespace scores

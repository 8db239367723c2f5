#pragma once
// Tokens that the network confirmed lately, so that a player's repeated shares do not each ask it.
// Only a SHA-256 digest of the id and the token is kept, never the token: a copy of the server's
// memory gives no one a token to play with. Bounded in size; entries expire after `lifetime`.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scores {

class ConfirmedTokens {
  public:
    using Clock = std::chrono::steady_clock;

    // A zero lifetime remembers nothing.
    explicit ConfirmedTokens(Clock::duration lifetime, std::size_t capacity = 100'000);

    bool confirmed(const std::string& id, const std::string& token, Clock::time_point now);
    void remember(const std::string& id, const std::string& token, Clock::time_point now);

  private:
    static std::string digest(const std::string& id, const std::string& token);

    Clock::duration lifetime_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Clock::time_point> expiry_;  // by digest
};

}  // namespace scores

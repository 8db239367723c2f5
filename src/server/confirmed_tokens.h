#pragma once
// Tokens that the network confirmed lately, so that a player's repeated shares do not each ask it.
// Only a SHA-256 digest of the id and the token is kept, never the token: a copy of the server's
// memory gives no one a token to play with. Bounded in size; entries expire after `lifetime`.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstring>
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
    // Kept in the entry itself: a digest held as a string would cost an allocation of its own,
    // and a full table of them twice the memory.
    using Digest = std::array<unsigned char, 32>;
    struct DigestHash {
        std::size_t operator()(const Digest& d) const {
            std::size_t h;  // a digest's bytes are as good a hash as any
            std::memcpy(&h, d.data(), sizeof h);
            return h;
        }
    };
    static Digest digest(const std::string& id, const std::string& token);

    Clock::duration lifetime_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<Digest, Clock::time_point, DigestHash> expiry_;
};

}  // namespace scores

#pragma once
// How often one key (a player's id, an address) may do something: a bucket of `perMinute` turns
// per key that refills evenly over a minute, so a burst of up to `perMinute` passes and then one
// turn every 60 / perMinute seconds. Keys whose bucket is full again are forgotten once many are
// kept, which bounds the memory that many different keys can take.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scores {

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    // perMinute 0: no limit.
    explicit RateLimiter(double perMinute, std::size_t maxKeys = 100'000);

    // Takes a turn for the key; false (and nothing taken) when its bucket is empty.
    bool take(const std::string& key, Clock::time_point now);

  private:
    struct Bucket {
        double turns;
        Clock::time_point filled;  // when `turns` was worked out
    };
    double refilled(const Bucket& b, Clock::time_point now) const;

    double perMinute_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace scores

#include "server/rate_limiter.h"

#include <algorithm>

namespace scores {

RateLimiter::RateLimiter(double perMinute, std::size_t maxKeys)
    : perMinute_(perMinute), maxKeys_(maxKeys) {}

double RateLimiter::refilled(const Bucket& b, Clock::time_point now) const {
    const double minutes = std::chrono::duration<double, std::ratio<60>>(now - b.filled).count();
    return std::min(perMinute_, b.turns + std::max(minutes, 0.0) * perMinute_);
}

bool RateLimiter::take(const std::string& key, Clock::time_point now) {
    if (perMinute_ <= 0) return true;
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= maxKeys_ && !buckets_.count(key)) {
        std::erase_if(buckets_,
                      [&](const auto& entry) { return refilled(entry.second, now) >= perMinute_; });
        // Every key is still busy: this one waits until some bucket fills again.
        if (buckets_.size() >= maxKeys_) return false;
    }
    const auto it = buckets_.try_emplace(key, Bucket{perMinute_, now}).first;
    Bucket& b = it->second;
    b.turns = refilled(b, now);
    b.filled = now;
    if (b.turns < 1 - 1e-9) return false;  // the refill is worked out in floating point
    b.turns -= 1;
    return true;
}

}  // namespace scores

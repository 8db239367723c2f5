#include "server/confirmed_tokens.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace scores {

ConfirmedTokens::ConfirmedTokens(Clock::duration lifetime, std::size_t capacity)
    : lifetime_(lifetime), capacity_(capacity) {}

ConfirmedTokens::Digest ConfirmedTokens::digest(const std::string& id, const std::string& token) {
    // The id's length first, so that no other id and token run together into the same text.
    const std::string text = std::to_string(id.size()) + ":" + id + token;
    Digest out;
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), out.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != out.size())
        throw std::runtime_error("SHA-256 failed");
    return out;
}

bool ConfirmedTokens::confirmed(const std::string& id, const std::string& token,
                                Clock::time_point now) {
    if (lifetime_ <= Clock::duration::zero()) return false;
    const Digest key = digest(id, token);
    std::lock_guard lock(mutex_);
    const auto it = expiry_.find(key);
    if (it == expiry_.end()) return false;
    if (it->second > now) return true;
    expiry_.erase(it);
    return false;
}

void ConfirmedTokens::remember(const std::string& id, const std::string& token,
                               Clock::time_point now) {
    if (lifetime_ <= Clock::duration::zero()) return;
    const Digest key = digest(id, token);
    std::lock_guard lock(mutex_);
    if (expiry_.size() >= capacity_) {
        std::erase_if(expiry_, [&](const auto& entry) { return entry.second <= now; });
        // Still full of live entries: forget them all; the cost is a check each at the network.
        if (expiry_.size() >= capacity_) expiry_.clear();
    }
    expiry_[key] = now + lifetime_;
}

}  // namespace scores

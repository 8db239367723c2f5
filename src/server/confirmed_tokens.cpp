#include "server/confirmed_tokens.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace scores {

ConfirmedTokens::ConfirmedTokens(Clock::duration lifetime, std::size_t capacity)
    : lifetime_(lifetime), capacity_(capacity) {}

std::string ConfirmedTokens::digest(const std::string& id, const std::string& token) {
    // The id's length first, so that no other id and token run together into the same text.
    const std::string text = std::to_string(id.size()) + ":" + id + token;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), out, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return std::string(reinterpret_cast<const char*>(out), length);
}

bool ConfirmedTokens::confirmed(const std::string& id, const std::string& token,
                                Clock::time_point now) {
    if (lifetime_ <= Clock::duration::zero()) return false;
    const std::string key = digest(id, token);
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
    const std::string key = digest(id, token);
    std::lock_guard lock(mutex_);
    if (expiry_.size() >= capacity_) {
        std::erase_if(expiry_, [&](const auto& entry) { return entry.second <= now; });
        // Still full of live entries: forget them all; the cost is a check each at the network.
        if (expiry_.size() >= capacity_) expiry_.clear();
    }
    expiry_[key] = now + lifetime_;
}

}  // namespace scores

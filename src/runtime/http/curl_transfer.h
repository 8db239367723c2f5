#pragma once
// The libcurl set-up that every transfer of ours shares: http and https only, no redirects, no
// signals (transfers run off the main thread), the two time limits, and an answer collected up to
// a size limit. Header-only: the score server links libcurl but not the runtime, and uses it too.

#include <curl/curl.h>

#include <cstddef>
#include <string>

namespace rt::curl {

struct CappedAnswer {
    explicit CappedAnswer(std::size_t maxBytes) : limit(maxBytes) {}
    std::string body;
    std::size_t limit;
    bool overLimit = false;
};

inline size_t appendCapped(char* data, size_t size, size_t count, void* user) {
    auto& answer = *static_cast<CappedAnswer*>(user);
    const size_t n = size * count;
    if (answer.body.size() + n > answer.limit) {
        answer.overLimit = true;
        return 0;  // makes curl fail the transfer
    }
    answer.body.append(data, n);
    return n;
}

// `url` and `answer` must outlive the transfer.
inline void setSafeTransfer(CURL* c, const std::string& url, long connectMs, long totalMs,
                            CappedAnswer& answer) {
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, totalMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendCapped);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
}

}  // namespace rt::curl

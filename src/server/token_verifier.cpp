/*
 * Asks the verifier about a token and maps the answer to a verdict. A check borrows a libcurl
 * handle, runs one blocking transfer and gives the handle back before judging the result. The
 * mutex guards only the list of idle handles, not the transfer, so checks on several threads run
 * side by side, each on its own handle.
 */
#include "server/token_verifier.h"

#include <cstddef>
#include <nlohmann/json.hpp>

#include "runtime/http/curl_transfer.h"
#include "runtime/http/percent_encoding.h"
#include "server/text_forms.h"

namespace scores {

namespace {

// The verifier's answer is a small object; anything larger is not one.
constexpr std::size_t kMaxAnswerBytes = 16 * 1024;

}  // namespace

std::string jsonTopLevelId(const std::string& json) {
    // With exceptions off, text that does not parse yields a discarded value, which is no object
    // and so gives the empty id.
    const auto doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return {};
    const auto id = doc.find("id");
    if (id == doc.end()) return {};
    if (id->is_string()) return id->get<std::string>();
    // A negative or fractional number is not unsigned and gives the empty id.
    if (id->is_number_unsigned()) return std::to_string(id->get<std::uint64_t>());
    return {};
}

GraphTokenVerifier::GraphTokenVerifier(std::string url, VerifierTimeouts timeouts)
    : url_(std::move(url)), timeouts_(timeouts) {}

GraphTokenVerifier::~GraphTokenVerifier() = default;

GraphTokenVerifier::Handle GraphTokenVerifier::borrow() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            Handle h = std::move(idle_.back());
            idle_.pop_back();
            return h;
        }
    }
    // Made outside the lock; null when libcurl cannot create one, which verify answers with
    // Unavailable.
    return Handle(curl_easy_init(), curl_easy_cleanup);
}

void GraphTokenVerifier::giveBack(Handle handle) {
    // The options go, the handle's open connection stays for the next check.
    curl_easy_reset(handle.get());
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(handle));
}

std::string GraphTokenVerifier::requestUrl(const std::string& token) const {
    const char join = url_.find('?') == std::string::npos ? '?' : '&';
    return url_ + join + "access_token=" + rt::percentEncode(token);
}

Verdict GraphTokenVerifier::verify(const std::string& id, const std::string& token) {
    if (id.empty() || token.empty()) return Verdict::Refused;
    Handle curl = borrow();
    if (!curl) return Verdict::Unavailable;
    CURL* c = curl.get();
    // The address holds the token: it is handed to libcurl only, which does not print it.
    const std::string address = requestUrl(token);
    rt::curl::CappedAnswer answer(kMaxAnswerBytes);
    rt::curl::setSafeTransfer(c, address, timeouts_.connectMs, timeouts_.totalMs, answer);
    const CURLcode done = curl_easy_perform(c);
    long status = 0;
    // Read while the handle is still this check's own: once given back, another thread may be
    // using it.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    giveBack(std::move(curl));
    // The transfer's outcome counts before the status: a 200 followed by a time-out is
    // Unavailable.
    if (done != CURLE_OK || answer.overLimit) return Verdict::Unavailable;
    if (status == 400 || status == 401 || status == 403) return Verdict::Refused;
    if (status < 200 || status > 299) return Verdict::Unavailable;
    const std::string named = jsonTopLevelId(answer.body);
    if (named.empty()) return Verdict::Unavailable;
    return named == id ? Verdict::Confirmed : Verdict::Refused;
}

}  // namespace scores

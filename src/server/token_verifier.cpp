#include "server/token_verifier.h"

#include <cctype>
#include <cstddef>
#include <memory>

#include "runtime/http/curl_transfer.h"
#include "server/score_service.h"

namespace scores {

namespace {

// The verifier's answer is a small object; anything larger is not one.
constexpr std::size_t kMaxAnswerBytes = 16 * 1024;

// A reader of just enough JSON to walk one object's members and skip their values.
class JsonScan {
  public:
    explicit JsonScan(const std::string& text) : s_(text) {}

    std::string topLevelId() {
        if (!consume('{')) return {};
        std::string id;
        if (consume('}')) return {};
        for (;;) {
            std::string name;
            if (!string(name) || !consume(':')) return {};
            skipSpace();
            if (name == "id" && i_ < s_.size() && s_[i_] == '"') {
                if (!string(id)) return {};
            } else if (name == "id" && i_ < s_.size() && std::isdigit(uchar(s_[i_]))) {
                const size_t start = i_;
                while (i_ < s_.size() && std::isdigit(uchar(s_[i_]))) ++i_;
                id = s_.substr(start, i_ - start);
            } else if (!skipValue(0)) {
                return {};
            }
            if (consume(',')) continue;
            if (consume('}')) return id;
            return {};
        }
    }

  private:
    static unsigned char uchar(char c) { return static_cast<unsigned char>(c); }

    void skipSpace() {
        while (i_ < s_.size() && std::isspace(uchar(s_[i_]))) ++i_;
    }
    bool consume(char c) {
        skipSpace();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // A string's text; escapes other than \uXXXX are taken as the character they name, and
    // \uXXXX is kept as written (ids are digits: it never matters for them).
    bool string(std::string& out) {
        out.clear();
        if (!consume('"')) return false;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            if (c == '\\') {
                if (i_ >= s_.size()) return false;
                const char e = s_[i_++];
                switch (e) {
                    case 'n':
                        out += '\n';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 'b':
                        out += '\b';
                        break;
                    case 'f':
                        out += '\f';
                        break;
                    case 'u':
                        out += "\\u";
                        break;
                    default:
                        out += e;
                }
            } else {
                out += c;
            }
        }
        return false;
    }
    bool skipValue(int depth) {
        if (depth > 32) return false;
        skipSpace();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '"') {
            std::string ignored;
            return string(ignored);
        }
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i_;
            if (consume(close)) return true;
            for (;;) {
                if (c == '{') {
                    std::string ignored;
                    if (!string(ignored) || !consume(':')) return false;
                }
                if (!skipValue(depth + 1)) return false;
                if (consume(',')) continue;
                return consume(close);
            }
        }
        // Numbers, true, false, null.
        const size_t start = i_;
        while (i_ < s_.size() &&
               (std::isalnum(uchar(s_[i_])) || s_[i_] == '-' || s_[i_] == '+' || s_[i_] == '.'))
            ++i_;
        return i_ > start;
    }

    const std::string& s_;
    size_t i_ = 0;
};

}  // namespace

std::string jsonTopLevelId(const std::string& json) {
    return JsonScan(json).topLevelId();
}

GraphTokenVerifier::GraphTokenVerifier(std::string url, VerifierTimeouts timeouts)
    : url_(std::move(url)), timeouts_(timeouts) {}

std::string GraphTokenVerifier::requestUrl(const std::string& token) const {
    const char join = url_.find('?') == std::string::npos ? '?' : '&';
    return url_ + join + "access_token=" + percentEncode(token);
}

Verdict GraphTokenVerifier::verify(const std::string& id, const std::string& token) {
    if (id.empty() || token.empty()) return Verdict::Refused;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return Verdict::Unavailable;
    CURL* c = curl.get();
    // The address holds the token: it is handed to libcurl only, which does not print it.
    const std::string address = requestUrl(token);
    rt::curl::CappedAnswer answer(kMaxAnswerBytes);
    rt::curl::setSafeTransfer(c, address, timeouts_.connectMs, timeouts_.totalMs, answer);
    if (curl_easy_perform(c) != CURLE_OK || answer.overLimit) return Verdict::Unavailable;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status == 400 || status == 401 || status == 403) return Verdict::Refused;
    if (status < 200 || status > 299) return Verdict::Unavailable;
    const std::string named = jsonTopLevelId(answer.body);
    if (named.empty()) return Verdict::Unavailable;
    return named == id ? Verdict::Confirmed : Verdict::Refused;
}

}  // namespace scores

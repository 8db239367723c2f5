#pragma once
// Who is uploading: the social network is asked which player an access token belongs to, and an
// upload is stored only when that player is the one whose id it names. Tokens are only passed on
// to the verifier; they are never stored and never written to a log.

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace scores {

enum class Verdict {
    Confirmed,    // the token belongs to the id
    Refused,      // no token, a token the network rejects, or one that belongs to someone else
    Unavailable,  // the verifier could not be asked or gave no usable answer
};

// Safe to call from several threads at once: each check is a request of its own.
class TokenVerifier {
  public:
    virtual ~TokenVerifier() = default;
    virtual Verdict verify(const std::string& id, const std::string& token) = 0;
};

struct VerifierTimeouts {
    long connectMs = 3000;
    long totalMs = 5000;
};

// Asks `url` + "access_token=<token, percent-encoded>" (joined with '?' or '&') by GET over
// http(s), without following redirects and within the time limits. A 2xx JSON answer whose top
// level "id" equals the id confirms; 400, 401 and 403 refuse (the network's way of rejecting a
// token); anything else (no connection, a time-out, other statuses, an unreadable answer) is
// Unavailable, so that an outage is not mistaken for a bad player.
//
// Each check borrows a transfer handle kept between checks, and with it the connection it opened:
// a check costs a request, not a new connection (nor, over https, a new TLS handshake).
class GraphTokenVerifier : public TokenVerifier {
  public:
    explicit GraphTokenVerifier(std::string url, VerifierTimeouts timeouts = {});
    ~GraphTokenVerifier() override;
    GraphTokenVerifier(const GraphTokenVerifier&) = delete;
    GraphTokenVerifier& operator=(const GraphTokenVerifier&) = delete;
    Verdict verify(const std::string& id, const std::string& token) override;

    // The address asked for the token (exposed for the tests of its encoding).
    std::string requestUrl(const std::string& token) const;

  private:
    using Handle = std::unique_ptr<CURL, void (*)(CURL*)>;
    Handle borrow();
    void giveBack(Handle handle);

    std::string url_;
    VerifierTimeouts timeouts_;
    std::mutex mutex_;
    std::vector<Handle> idle_;
};

// The top-level "id" of a JSON object given as a string or a whole number; empty when the text is
// not such an object or has no such member.
std::string jsonTopLevelId(const std::string& json);

}  // namespace scores

#pragma once
// The social network on a desktop, through its web graph: the device login (a code that the
// player enters in the browser, shown in a dialog while the component asks the network, off the
// UI thread, whether it has been approved), the profile and friends requests, and sharing
// through the browser's tweet intent and a mailto: address.
//
// Every answer is an event delivered through the clock, after the call that asked for it has
// returned. The access token is kept in a 0600 file between runs; it travels only in the body of
// a POST or in an Authorization header, never in an address.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "runtime/clock.h"
#include "runtime/http/http_client.h"
#include "runtime/social.h"
#include "runtime/social/share_addresses.h"
#include "runtime/social/token_file.h"

namespace rt {

struct Context;
class Dialog;

struct GraphSocialConfig {
    std::string clientToken;
    std::string graphAddress;         // with the API version, without a trailing '/'
    std::filesystem::path tokenFile;  // empty: the login lasts for this run only
    std::string tweetIntentAddress = kTweetIntentAddress;
};

class GraphSocial : public Social {
  public:
    // Pages of 100: room for the whole capped list.
    static constexpr std::size_t kMaxFriendPages = 50;
    // The score server takes a friends' scores request of this many ids of the longest length
    // (graph::kMaxFriendIdDigits); more would be refused as a whole.
    static constexpr std::size_t kMaxFriends = 5000;
    static constexpr double kSlowDownStepMs = 5000;
    // How far the waits between polls grow while the network does not answer.
    static constexpr double kLongestPollIntervalMs = 60000;

    // ctx's clock, stage, device and HTTP client must outlive the component.
    GraphSocial(Context& ctx, GraphSocialConfig config, std::ostream& diagnostics);
    ~GraphSocial() override;

    bool isSupported() const override { return true; }
    // Takes the application id and picks up a login kept from an earlier run for that id.
    void init(const std::string& applicationId, const std::string& extra) override;
    bool isLoggedIn() const override;
    bool checkingLogin() const override { return checkingSavedLogin_; }
    std::string accessToken() const override;
    void login(const std::string& permissions) override;
    void requestMe() override;
    void graphRequest(const std::string& path) override;
    void requestFriends() override;
    void showTweetSheet(const std::string& text) override;
    // The body is sent as plain text: a mailto: address cannot say that it is HTML.
    void showEmailComposer(const std::string& subject, const std::vector<std::string>& recipients,
                           const std::string& body, bool html) override;
    // Also whether the start's check of a kept login is still under way ("checkingLogin").
    void describeState(JsonWriter& j) const override;

    // What the login dialog shows while a login waits for the player, and how the waiting goes.
    struct LoginPrompt {
        std::string userCode, verificationAddress;
        int answeredPolls = 0;
        double intervalMs = 0;
    };
    std::optional<LoginPrompt> loginPrompt() const;

  private:
    enum class LoginEnd { LoggedIn, Cancelled, Failed };
    struct LoginUnderWay;
    struct FriendsSoFar;

    std::string appToken() const { return appId_ + "|" + config_.clientToken; }
    void fetch(HttpRequest request, HeaderLines headers,
               std::function<void(const HttpResult&)> then);
    void later(std::function<void()> fn);
    // One line for the operator; never a token, a code or a secret.
    void tell(const std::string& line);
    // Tells why and reports the request failed, after the call has returned.
    void fail(const std::string& why);
    void checkSavedLogin();
    // What the network said of the kept login `checked`: dropped only when it refused it.
    void judgeSavedLogin(const HttpResult& result, const std::string& checked);

    void onDeviceCode(const HttpResult& result);
    void showLoginDialog();
    void schedulePoll();
    void poll();
    void onLoginStatus(const HttpResult& result);
    // `why` (empty for a login) is told.
    void endLogin(LoginEnd end, const std::string& why);

    // GET with the session's token; `then` gets only answers that are good so far.
    // `what` names the request in the operator's lines.
    bool startSessionRequest(const std::string& what);
    void getWithToken(const std::string& address, const std::string& what, std::size_t maxBytes,
                      std::function<void(const std::string& body)> then);
    void fetchFriendsPage(std::shared_ptr<FriendsSoFar> soFar, const std::string& cursor);
    void keepToken(const std::string& token, double expiresInS);
    void dropToken();

    Context& ctx_;
    GraphSocialConfig config_;
    std::ostream& diagnostics_;
    TokenFile tokenFile_;
    std::string appId_;
    std::string token_;
    std::int64_t tokenExpiresAt_ = 0;  // seconds since the epoch; 0: no end
    bool checkingSavedLogin_ = false;  // the start's check of a kept login is under way

    std::unique_ptr<LoginUnderWay> login_;
    std::uint64_t loginGeneration_ = 0;
    std::shared_ptr<Dialog> dialog_;
    std::unique_ptr<Timer> pollTimer_;
    Scope scope_;
    // Answers that come back after the component is gone reach nobody.
    std::shared_ptr<GraphSocial*> self_ = std::make_shared<GraphSocial*>(this);
};

}  // namespace rt

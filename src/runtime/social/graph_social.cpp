#include "runtime/social/graph_social.h"

#include <algorithm>
#include <chrono>
#include <ostream>

#include "runtime/context.h"
#include "runtime/device.h"
#include "runtime/dialog.h"
#include "runtime/social/graph_answers.h"

namespace rt {

namespace {

constexpr std::size_t kSmallAnswerBytes = 16 * 1024;
constexpr std::size_t kProfileAnswerBytes = 64 * 1024;
constexpr std::size_t kFriendsPageBytes = 512 * 1024;
constexpr const char* kProfileFields = "id,name,email,gender,locale";

std::int64_t secondsNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A path of the graph, as the game names it: words joined by '/', nothing that could leave the
// graph's address or add to its query.
bool isGraphPath(const std::string& path) {
    if (path.empty() || path.size() > 200 || path.front() == '/' || path.back() == '/' ||
        path.find("..") != std::string::npos || path.find("//") != std::string::npos)
        return false;
    return std::all_of(path.begin(), path.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '/';
    });
}

}  // namespace

struct GraphSocial::LoginUnderWay {
    std::uint64_t generation = 0;
    std::string code;
    std::string userCode, verificationAddress;  // empty until the network has given a code
    double intervalMs = 5000;
    Ticks expiresAt = 0;
    int answeredPolls = 0;
};

struct GraphSocial::FriendsSoFar {
    std::vector<SocialProfile> friends;
    std::size_t pages = 0;
};

GraphSocial::GraphSocial(Context& ctx, GraphSocialConfig config, std::ostream& diagnostics)
    : ctx_(ctx),
      config_(std::move(config)),
      diagnostics_(diagnostics),
      tokenFile_(config_.tokenFile, diagnostics) {
    while (!config_.graphAddress.empty() && config_.graphAddress.back() == '/')
        config_.graphAddress.pop_back();
}

GraphSocial::~GraphSocial() {
    pollTimer_.reset();
    dialog_.reset();
}

void GraphSocial::init(const std::string& applicationId, const std::string&) {
    appId_ = applicationId;
    const auto saved = tokenFile_.load();
    if (!saved || saved->appId != appId_) return;  // nothing kept, or a login for another app
    token_ = saved->accessToken;
    tokenExpiresAt_ = saved->expiresAt;
    if (!isLoggedIn()) dropToken();
}

bool GraphSocial::isLoggedIn() const {
    return !token_.empty() && (tokenExpiresAt_ == 0 || secondsNow() < tokenExpiresAt_);
}

std::string GraphSocial::accessToken() const {
    return isLoggedIn() ? token_ : std::string();
}

void GraphSocial::fetch(HttpRequest request, HeaderLines headers,
                        std::function<void(const HttpResult&)> then) {
    std::weak_ptr<GraphSocial*> alive = self_;
    auto report = [alive, then = std::move(then)](const HttpResult& result) {
        if (alive.lock()) then(result);
    };
    if (!ctx_.http) {
        later([report] { report(HttpResult{false, 0, {}, "no HTTP client"}); });
        return;
    }
    ctx_.http->fetch(std::move(request), std::move(headers), std::move(report));
}

void GraphSocial::later(std::function<void()> fn) {
    std::weak_ptr<GraphSocial*> alive = self_;
    ctx_.clock->post([alive, fn = std::move(fn)] {
        if (alive.lock()) fn();
    });
}

// --- login ------------------------------------------------------------------------------------

void GraphSocial::login(const std::string& permissions) {
    if (appId_.empty()) {
        fail();
        return;
    }
    if (isLoggedIn()) {
        later([this] { loggedIn.emit(); });
        return;
    }
    // One login at a time: its end is heard by everyone who listens.
    if (login_) return;
    login_ = std::make_unique<LoginUnderWay>();
    login_->generation = ++loginGeneration_;
    HttpRequest request;
    request.url = config_.graphAddress + "/device/login";
    request.fields = {{"access_token", appToken()}, {"scope", permissions}};
    request.maxAnswerBytes = kSmallAnswerBytes;
    const std::uint64_t generation = login_->generation;
    fetch(std::move(request), {}, [this, generation](const HttpResult& result) {
        if (login_ && login_->generation == generation) onDeviceCode(result);
    });
}

void GraphSocial::onDeviceCode(const HttpResult& result) {
    const auto code = result.ok ? graph::readDeviceCode(result.body) : std::nullopt;
    if (!code) {
        if (!result.ok)
            diagnostics_ << "kalvorin: the login could not start: " << result.error << "\n";
        endLogin(LoginEnd::Failed);
        return;
    }
    login_->code = code->code;
    login_->userCode = code->userCode;
    login_->verificationAddress = code->verificationAddress;
    login_->intervalMs = code->intervalS * 1000;
    login_->expiresAt = ctx_.clock->now() + Ticks(code->expiresInS * 1000 * kTicksPerMs);
    showLoginDialog();
    ctx_.device->openUrl(code->verificationAddress);
    schedulePoll();
}

void GraphSocial::showLoginDialog() {
    dialog_ =
        std::make_shared<Dialog>(*ctx_.stage, "Log in to Facebook",
                                 "Open " + login_->verificationAddress +
                                     " in your browser and enter the code\n\n" + login_->userCode,
                                 std::vector<std::string>{"cancel"}, "loginButton");
    dialog_->id = "loginDialog";
    const std::uint64_t generation = login_->generation;
    // The dialog is closing when it reports: end the login after its report is over.
    dialog_->answered.add(scope_, HandlerKey::token(this, 1), [this, generation](int) {
        later([this, generation] {
            if (login_ && login_->generation == generation) endLogin(LoginEnd::Cancelled);
        });
    });
    dialog_->show();
}

void GraphSocial::schedulePoll() {
    pollTimer_ = std::make_unique<Timer>(*ctx_.clock, login_->intervalMs, 1);
    pollTimer_->tick.add(scope_, this, &GraphSocial::poll);
    pollTimer_->start();
}

void GraphSocial::poll() {
    if (!login_) return;
    if (ctx_.clock->now() >= login_->expiresAt) {
        endLogin(LoginEnd::Cancelled);
        return;
    }
    HttpRequest request;
    request.url = config_.graphAddress + "/device/login_status";
    request.fields = {{"access_token", appToken()}, {"code", login_->code}};
    request.maxAnswerBytes = kSmallAnswerBytes;
    const std::uint64_t generation = login_->generation;
    fetch(std::move(request), {}, [this, generation](const HttpResult& result) {
        if (login_ && login_->generation == generation) onLoginStatus(result);
    });
}

void GraphSocial::onLoginStatus(const HttpResult& result) {
    const graph::LoginStatus status = graph::readLoginStatus(result.status, result.body);
    ++login_->answeredPolls;
    switch (status.kind) {
        case graph::LoginStatus::Approved:
            keepToken(status.accessToken, status.expiresInS);
            endLogin(LoginEnd::LoggedIn);
            return;
        case graph::LoginStatus::SlowDown:
            login_->intervalMs += kSlowDownStepMs;
            schedulePoll();
            return;
        case graph::LoginStatus::Pending:
            schedulePoll();
            return;
        case graph::LoginStatus::Expired:
        case graph::LoginStatus::Refused:
            endLogin(LoginEnd::Cancelled);
            return;
        case graph::LoginStatus::Unreadable:
            diagnostics_ << "kalvorin: the login could not be checked"
                         << (result.error.empty() ? "" : ": " + result.error) << "\n";
            endLogin(LoginEnd::Failed);
            return;
    }
}

void GraphSocial::endLogin(LoginEnd end) {
    login_.reset();
    pollTimer_.reset();  // safe from within its own tick: it touches nothing of itself after
    if (dialog_) dialog_->close();
    dialog_.reset();
    switch (end) {
        case LoginEnd::LoggedIn:
            loggedIn.emit();
            break;
        case LoginEnd::Cancelled:
            loginCancelled.emit();
            break;
        case LoginEnd::Failed:
            requestFailed.emit();
            break;
    }
}

std::optional<GraphSocial::LoginPrompt> GraphSocial::loginPrompt() const {
    if (!login_ || !dialog_) return std::nullopt;
    return LoginPrompt{login_->userCode, login_->verificationAddress, login_->answeredPolls,
                       login_->intervalMs};
}

void GraphSocial::keepToken(const std::string& token, double expiresInS) {
    token_ = token;
    tokenExpiresAt_ = expiresInS > 0 ? secondsNow() + std::int64_t(expiresInS) : 0;
    tokenFile_.save({appId_, token_, tokenExpiresAt_});
}

void GraphSocial::dropToken() {
    token_.clear();
    tokenExpiresAt_ = 0;
    tokenFile_.remove();
}

// --- requests with the session ------------------------------------------------------------------

bool GraphSocial::startSessionRequest() {
    if (isLoggedIn()) return true;
    if (!token_.empty()) dropToken();  // it has run out
    fail();
    return false;
}

void GraphSocial::getWithToken(const std::string& address, std::size_t maxBytes,
                               std::function<void(const std::string& body)> then) {
    HttpRequest request;
    request.url = address;
    request.post = false;
    request.maxAnswerBytes = maxBytes;
    fetch(std::move(request), {"Authorization: Bearer " + token_},
          [this, then = std::move(then)](const HttpResult& result) {
              if (result.ok) {
                  then(result.body);
                  return;
              }
              if (graph::saysTokenInvalid(result.status, result.body)) dropToken();
              requestFailed.emit();
          });
}

void GraphSocial::requestMe() {
    graphRequest("me");
}

void GraphSocial::graphRequest(const std::string& path) {
    if (path == "me/friends") {
        requestFriends();
        return;
    }
    if (!isGraphPath(path)) {
        fail();
        return;
    }
    if (!startSessionRequest()) return;
    const std::string fields = path == "me" ? std::string("?fields=") + kProfileFields : "";
    getWithToken(config_.graphAddress + "/" + path + fields, kProfileAnswerBytes,
                 [this, path](const std::string& body) {
                     auto profile = graph::readProfile(body);
                     if (!profile) {
                         requestFailed.emit();
                         return;
                     }
                     requestResponse.emit(SocialResponse{path, {std::move(*profile)}});
                 });
}

void GraphSocial::requestFriends() {
    if (!startSessionRequest()) return;
    fetchFriendsPage(std::make_shared<FriendsSoFar>(), "");
}

void GraphSocial::fetchFriendsPage(std::shared_ptr<FriendsSoFar> soFar, const std::string& cursor) {
    std::string address = config_.graphAddress + "/me/friends?fields=id,name&limit=100";
    if (!cursor.empty()) address += "&after=" + percentEncode(cursor);
    getWithToken(address, kFriendsPageBytes, [this, soFar](const std::string& body) {
        auto page = graph::readFriendsPage(body);
        if (!page) {
            requestFailed.emit();
            return;
        }
        for (auto& f : page->friends) {
            if (soFar->friends.size() >= kMaxFriends) break;
            soFar->friends.push_back(std::move(f));
        }
        ++soFar->pages;
        const bool more = !page->nextCursor.empty() && soFar->pages < kMaxFriendPages &&
                          soFar->friends.size() < kMaxFriends;
        if (more) {
            if (startSessionRequest()) fetchFriendsPage(soFar, page->nextCursor);
            return;
        }
        requestResponse.emit(SocialResponse{"me/friends", std::move(soFar->friends)});
    });
}

// --- sharing ----------------------------------------------------------------------------------

void GraphSocial::showTweetSheet(const std::string& text) {
    ctx_.device->openUrl(tweetAddress(config_.tweetIntentAddress, text));
}

void GraphSocial::showEmailComposer(const std::string& subject,
                                    const std::vector<std::string>& recipients,
                                    const std::string& body, bool) {
    ctx_.device->openUrl(mailAddress(recipients, subject, body));
}

void GraphSocial::describeState(JsonWriter& j) const {
    Social::describeState(j);
    j.key("login");
    if (const auto prompt = loginPrompt()) {
        j.beginObject()
            .field("code", prompt->userCode)
            .field("address", prompt->verificationAddress)
            .field("answeredPolls", prompt->answeredPolls)
            .field("intervalMs", prompt->intervalMs)
            .endObject();
    } else {
        j.null();
    }
}

}  // namespace rt

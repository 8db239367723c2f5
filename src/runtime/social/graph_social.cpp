/*
 * Runs the device login, the session's requests and the hand-off of shares to the device. A login
 * goes from login() to onDeviceCode(), then circles through schedulePoll(), poll() and
 * onLoginStatus() until endLogin() clears its state and emits one signal. Profile and friends
 * requests pass startSessionRequest() before getWithToken() sends them, and both drop a token that
 * no longer serves. Callbacks go through fetch() or later(), whose weak reference to self_ turns a
 * late one into nothing. init() must come before login(), which fails without an application id.
 */
#include "runtime/social/graph_social.h"

#include <algorithm>
#include <chrono>
#include <ostream>

#include "runtime/context.h"
#include "runtime/device.h"
#include "runtime/dialog.h"
#include "runtime/operator_log.h"
#include "runtime/social/graph_answers.h"
#include "runtime/social/graph_permissions.h"

namespace rt {

namespace {

// Each limit bounds the answer to one request; the friends limit holds for a page, not for the
// whole list.
constexpr std::size_t kSmallAnswerBytes = 16 * 1024;
constexpr std::size_t kProfileAnswerBytes = 64 * 1024;
constexpr std::size_t kFriendsPageBytes = 512 * 1024;
constexpr const char* kProfileFields = "id,name,email,gender,locale";
constexpr const char* kFriendsList = "the friends list";
// Shared by the two ways an expiry is noticed: poll() on the local clock, and the network's own
// Expired answer.
constexpr const char* kCodeExpired = "the Facebook login code expired before the player entered it";

// Why a request came to nothing, for the operator: no answer at all, the network's own trouble,
// or a refusal.
std::string whyFailed(const HttpResult& result) {
    // The words finish a sentence that the caller starts with "Facebook ": status 503 gives "had
    // trouble answering (...)", status 403 gives "refused it (...)".
    const char* what = result.status == 0     ? "could not be reached ("
                       : result.status >= 500 ? "had trouble answering ("
                                              : "refused it (";
    return what + result.error + ")";
}

std::int64_t secondsNow() {
    using namespace std::chrono;
    // Wall-clock time, because a token's expiry is saved and compared again in a later run. The
    // device code's expiry is measured on ctx_.clock instead.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A path of the graph, as the game names it: words joined by '/', nothing that could leave the
// graph's address or add to its query.
bool isGraphPath(const std::string& path) {
    // "me/friends" passes, while "/me", "me/", "a//b" and "a/../b" stop here.
    if (path.empty() || path.size() > 200 || path.front() == '/' || path.back() == '/' ||
        path.find("..") != std::string::npos || path.find("//") != std::string::npos)
        return false;
    // '?', '&', '#' and '%' are not in the set, so a path can neither open a query nor smuggle in
    // an encoded character. The unsigned char matters: isalnum is undefined for negative values.
    return std::all_of(path.begin(), path.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '/';
    });
}

}  // namespace

// Lives from login() to endLogin(). Its mere existence marks a login as under way, which is what
// turns a second login() away.
struct GraphSocial::LoginUnderWay {
    std::uint64_t generation = 0;
    std::string code;
    std::string userCode, verificationAddress;  // empty until the network has given a code
    double intervalMs = 5000;
    // In ticks of ctx_.clock, not seconds since the epoch as tokenExpiresAt_ is.
    Ticks expiresAt = 0;
    // Counts every status result that is handled, including those that report an unreachable
    // network.
    int answeredPolls = 0;
};

// Shared by the callbacks of successive pages; each holds a reference, so the list lives until the
// last page is handled or the chain is given up.
struct GraphSocial::FriendsSoFar {
    std::vector<SocialProfile> friends;
    std::size_t pages = 0;
    std::size_t skipped = 0;
};

// tokenFile_ reads its path from config_, which works only because the class declares config_
// before it.
GraphSocial::GraphSocial(Context& ctx, GraphSocialConfig config, std::ostream& diagnostics)
    : ctx_(ctx),
      config_(std::move(config)),
      diagnostics_(diagnostics),
      tokenFile_(config_.tokenFile, diagnostics) {
    // Request paths are appended with their own leading '/', so "graph/v1//" has to become
    // "graph/v1" first.
    while (!config_.graphAddress.empty() && config_.graphAddress.back() == '/')
        config_.graphAddress.pop_back();
}

// The timer and the dialog go while scope_ and self_ still exist. Left to the implicit order,
// those two would be destroyed first.
GraphSocial::~GraphSocial() {
    pollTimer_.reset();
    dialog_.reset();
}

void GraphSocial::init(const std::string& applicationId, const std::string&) {
    appId_ = applicationId;
    const auto saved = tokenFile_.load();
    // A login for another application is ignored but its file stays, until a later save replaces
    // it.
    if (!saved || saved->appId != appId_) return;  // nothing kept, or a login for another app
    token_ = saved->accessToken;
    tokenExpiresAt_ = saved->expiresAt;
    // The token came from the file but its time has passed, so the file is removed too and no
    // request is spent on it.
    if (!isLoggedIn()) {
        dropToken();
        return;
    }
    checkSavedLogin();
}

// A login the network has revoked since the last run would otherwise be found out only by the
// player's first share, which then ends without a word. Asked now, off the UI thread, the answer
// drops it before the player taps, and that tap opens the login dialog. A network that cannot be
// reached says nothing about the login: it is kept.
void GraphSocial::checkSavedLogin() {
    HttpRequest request;
    request.url = config_.graphAddress + "/me?fields=id";
    request.post = false;
    request.maxAnswerBytes = kSmallAnswerBytes;
    // A copy, because the player may have logged in anew by the time the answer arrives;
    // judgeSavedLogin() compares it with token_.
    const std::string checked = token_;
    checkingSavedLogin_ = true;
    fetch(std::move(request), {"Authorization: Bearer " + token_},
          [this, checked](const HttpResult& result) {
              // Cleared before loginChecked is emitted, so a listener sees the check as over and
              // the token already judged.
              checkingSavedLogin_ = false;
              judgeSavedLogin(result, checked);
              // A share tapped meanwhile has waited for this.
              loginChecked.emit();
          });
}

void GraphSocial::judgeSavedLogin(const HttpResult& result, const std::string& checked) {
    if (result.ok || token_ != checked) return;  // accepted, or replaced since
    if (graph::saysTokenInvalid(result.status, result.body)) {
        dropToken();
        tell(
            "Facebook no longer accepts the saved login; it is dropped, and the next share asks "
            "to log in again");
        return;
    }
    tell("the saved Facebook login could not be checked: Facebook " + whyFailed(result) +
         "; the login is kept");
}

// The end is exclusive: with tokenExpiresAt_ at 1000 the login holds at second 999 and is over at
// 1000.
bool GraphSocial::isLoggedIn() const {
    return !token_.empty() && (tokenExpiresAt_ == 0 || secondsNow() < tokenExpiresAt_);
}

// A token past its end is withheld here even before dropToken() has cleared it.
std::string GraphSocial::accessToken() const {
    return isLoggedIn() ? token_ : std::string();
}

void GraphSocial::fetch(HttpRequest request, HeaderLines headers,
                        std::function<void(const HttpResult&)> then) {
    // The weak reference is only a sign of life: self_ dies with the component, so lock() fails
    // and `then`, which usually captures `this`, is not run.
    std::weak_ptr<GraphSocial*> alive = self_;
    auto report = [alive, then = std::move(then)](const HttpResult& result) {
        if (alive.lock()) then(result);
    };
    if (!ctx_.http) {
        // Goes through later() so that the caller still gets its answer after it has returned.
        // Status 0 makes this read as a network that could not be reached.
        later([report] { report(HttpResult{false, 0, {}, "no HTTP client"}); });
        return;
    }
    ctx_.http->fetch(std::move(request), std::move(headers), std::move(report));
}

void GraphSocial::tell(const std::string& line) {
    writeLine(diagnostics_, line);
}

// The line is written at once but the signal waits for the clock, so a caller never sees
// requestFailed in the middle of its own call.
void GraphSocial::fail(const std::string& why) {
    tell(why);
    later([this] { requestFailed.emit(); });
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
        fail("the Facebook login cannot start without an application id");
        return;
    }
    if (isLoggedIn()) {
        // An existing login still produces the event, so a caller can wait for loggedIn without
        // asking first.
        later([this] { loggedIn.emit(); });
        return;
    }
    // One login at a time: its end is heard by everyone who listens.
    if (login_) return;
    login_ = std::make_unique<LoginUnderWay>();
    // Tells the answers of one login from those of the next. If login 1 is cancelled and login 2
    // started, a late answer carrying 1 finds 2 here and is ignored.
    login_->generation = ++loginGeneration_;
    HttpRequest request;
    request.url = config_.graphAddress + "/device/login";
    request.fields = {{"access_token", appToken()},
                      {"scope", graph::grantablePermissions(permissions)}};
    request.maxAnswerBytes = kSmallAnswerBytes;
    const std::uint64_t generation = login_->generation;
    fetch(std::move(request), {}, [this, generation](const HttpResult& result) {
        if (login_ && login_->generation == generation) onDeviceCode(result);
    });
}

void GraphSocial::onDeviceCode(const HttpResult& result) {
    // A failed request and an unreadable body both leave `code` empty; result.ok then picks the
    // message.
    const auto code = result.ok ? graph::readDeviceCode(result.body) : std::nullopt;
    if (!code) {
        endLogin(LoginEnd::Failed,
                 result.ok ? "the Facebook login could not start: its answer cannot be read"
                           : "the Facebook login could not start: Facebook " + whyFailed(result));
        return;
    }
    login_->code = code->code;
    login_->userCode = code->userCode;
    login_->verificationAddress = code->verificationAddress;
    // Seconds become milliseconds: an interval of 5 is stored as 5000.
    login_->intervalMs = code->intervalS * 1000;
    // Counted from the arrival of the answer: 420 seconds become 420000 ms, then ticks.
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
    // The generation keeps a late report of this dialog from ending a newer login. Which button
    // was pressed need not be looked at, since "cancel" is the only one.
    const std::uint64_t generation = login_->generation;
    // The dialog is closing when it reports: end the login after its report is over.
    dialog_->answered.add(scope_, HandlerKey::token(this, 1), [this, generation](int) {
        later([this, generation] {
            if (login_ && login_->generation == generation)
                endLogin(LoginEnd::Cancelled, "the Facebook login was cancelled by the player");
        });
    });
    dialog_->show();
}

// Every wait gets a new timer, started only once the previous answer is in. Status requests
// therefore do not overlap, and a changed interval applies from the next wait.
void GraphSocial::schedulePoll() {
    pollTimer_ = std::make_unique<Timer>(*ctx_.clock, login_->intervalMs, 1);
    pollTimer_->tick.add(scope_, this, &GraphSocial::poll);
    pollTimer_->start();
}

void GraphSocial::poll() {
    if (!login_) return;
    // Expiry is noticed only when a poll is due, so the login can outlast the code by up to one
    // interval. No request is sent for a code known to be over.
    if (ctx_.clock->now() >= login_->expiresAt) {
        endLogin(LoginEnd::Cancelled, kCodeExpired);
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
            // The token must be kept before endLogin() emits loggedIn, so that its listeners find
            // isLoggedIn() true.
            keepToken(status.accessToken, status.expiresInS);
            endLogin(LoginEnd::LoggedIn, "");
            return;
        case graph::LoginStatus::SlowDown:
            // The longer wait stays for the rest of this login: 5000 becomes 10000, and a second
            // such answer makes it 15000.
            login_->intervalMs += kSlowDownStepMs;
            schedulePoll();
            return;
        case graph::LoginStatus::Pending:
            schedulePoll();
            return;
        // From 5000 the waits go to 10000, 20000, 40000 and then 60000, where the cap holds. A
        // pending answer afterwards keeps the wait as it is.
        case graph::LoginStatus::Unanswered:
            // The player may be entering the code at this moment: one lost answer does not end
            // the login. The network is asked less often until it answers, and the code's expiry
            // still ends the wait.
            login_->intervalMs = std::min(login_->intervalMs * 2, kLongestPollIntervalMs);
            tell("the Facebook login could not be checked: Facebook " + whyFailed(result) +
                 "; asking again in " + std::to_string(int(login_->intervalMs / 1000)) + " s");
            schedulePoll();
            return;
        case graph::LoginStatus::Expired:
            endLogin(LoginEnd::Cancelled, kCodeExpired);
            return;
        case graph::LoginStatus::Refused:
            endLogin(LoginEnd::Cancelled, "Facebook refused the login");
            return;
        case graph::LoginStatus::Unreadable:
            endLogin(LoginEnd::Failed,
                     "the Facebook login could not be checked: its answer cannot be read");
            return;
    }
}

void GraphSocial::endLogin(LoginEnd end, const std::string& why) {
    if (!why.empty()) tell(why);
    // All state of the login is cleared before a signal goes out, so a handler may call login()
    // again at once without being turned away by the check of login_.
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

// Empty while the request for a code is still out, although login_ already exists then.
std::optional<GraphSocial::LoginPrompt> GraphSocial::loginPrompt() const {
    if (!login_ || !dialog_) return std::nullopt;
    return LoginPrompt{login_->userCode, login_->verificationAddress, login_->answeredPolls,
                       login_->intervalMs};
}

// A lifetime of 3600 received at second 1000 gives an end of 4600; a lifetime of 0 is stored as 0,
// meaning no end.
void GraphSocial::keepToken(const std::string& token, double expiresInS) {
    token_ = token;
    // The answer's reader keeps the lifetime finite and within years: the sum cannot overflow.
    tokenExpiresAt_ = expiresInS > 0 ? secondsNow() + std::int64_t(expiresInS) : 0;
    // The result is not needed: when the file cannot be written, the login still works from memory
    // for this run.
    tokenFile_.save({appId_, token_, tokenExpiresAt_});
}

// The file goes together with the memory copy, or the next init() would pick the same token up
// again.
void GraphSocial::dropToken() {
    token_.clear();
    tokenExpiresAt_ = 0;
    tokenFile_.remove();
}

// --- requests with the session ------------------------------------------------------------------

bool GraphSocial::startSessionRequest(const std::string& what) {
    // On false the failure has already been told and its signal queued, so callers simply return.
    if (isLoggedIn()) return true;
    if (token_.empty()) {
        fail("nobody is logged in to Facebook to ask for " + what);
        return false;
    }
    // A token is present but past its end. Dropping it makes the next attempt take the "nobody is
    // logged in" branch above.
    dropToken();
    fail("the Facebook login has run out, so " + what +
         " was not asked; the next share asks to log in again");
    return false;
}

void GraphSocial::getWithToken(const std::string& address, const std::string& what,
                               std::size_t maxBytes,
                               std::function<void(const std::string& body)> then) {
    HttpRequest request;
    request.url = address;
    request.post = false;
    request.maxAnswerBytes = maxBytes;
    fetch(
        std::move(request), {"Authorization: Bearer " + token_},
        [this, what, then = std::move(then)](const HttpResult& result) {
            if (result.ok) {
                then(result.body);
                return;
            }
            if (graph::saysTokenInvalid(result.status, result.body)) {
                dropToken();
                tell("Facebook no longer accepts the login (asked for " + what +
                     "); it is dropped, and the next share asks to log in again");
            } else {
                tell(result.status == 0
                         ? "Facebook could not be reached for " + what + " (" + result.error + ")"
                         : "Facebook refused the request for " + what + " (" + result.error + ")");
            }
            // Emitted directly, not through fail(), because this already runs as a delivered
            // answer, after the asking call has returned.
            requestFailed.emit();
        });
}

void GraphSocial::requestMe() {
    graphRequest("me");
}

void GraphSocial::graphRequest(const std::string& path) {
    // The friends list comes in pages and needs its own loop, so this path never reaches the
    // single-profile reader below.
    if (path == "me/friends") {
        requestFriends();
        return;
    }
    if (!isGraphPath(path)) {
        // Not told: a path that is no path could put anything on the operator's line.
        fail("a graph request for a path that is not one of the graph's was not sent");
        return;
    }
    const std::string what = "\"" + path + "\"";
    if (!startSessionRequest(what)) return;
    // Only "me" gets a query, "/me?fields=id,name,email,gender,locale"; other paths are sent bare.
    const std::string fields = path == "me" ? std::string("?fields=") + kProfileFields : "";
    getWithToken(config_.graphAddress + "/" + path + fields, what, kProfileAnswerBytes,
                 [this, path, what](const std::string& body) {
                     auto profile = graph::readProfile(body);
                     if (!profile) {
                         tell("Facebook's answer for " + what + " cannot be read");
                         requestFailed.emit();
                         return;
                     }
                     requestResponse.emit(SocialResponse{path, {std::move(*profile)}});
                 });
}

void GraphSocial::requestFriends() {
    if (!startSessionRequest(kFriendsList)) return;
    // The empty cursor asks for the first page.
    fetchFriendsPage(std::make_shared<FriendsSoFar>(), "");
}

void GraphSocial::fetchFriendsPage(std::shared_ptr<FriendsSoFar> soFar, const std::string& cursor) {
    std::string address = config_.graphAddress + "/me/friends?fields=id,name&limit=100";
    // The cursor is text from the network placed in a query, so it is encoded lest a '&' or '=' in
    // it be read as syntax.
    if (!cursor.empty()) address += "&after=" + percentEncode(cursor);
    getWithToken(address, kFriendsList, kFriendsPageBytes, [this, soFar](const std::string& body) {
        auto page = graph::readFriendsPage(body);
        if (!page) {
            tell(std::string("Facebook's answer for ") + kFriendsList + " cannot be read");
            requestFailed.emit();
            return;
        }
        soFar->skipped += page->skipped;
        for (auto& f : page->friends) {
            // Friends past the cap are dropped without being counted as skipped.
            if (soFar->friends.size() >= kMaxFriends) break;
            soFar->friends.push_back(std::move(f));
        }
        ++soFar->pages;
        // Fifty pages of 100 make exactly the 5000 friends allowed. The page count also ends a
        // chain of cursors whose pages bring few friends or none.
        const bool more = !page->nextCursor.empty() && soFar->pages < kMaxFriendPages &&
                          soFar->friends.size() < kMaxFriends;
        if (more) {
            // The login can run out between two pages. startSessionRequest() then reports the
            // failure, and the friends gathered so far are not delivered.
            if (startSessionRequest(kFriendsList)) fetchFriendsPage(soFar, page->nextCursor);
            return;
        }
        if (soFar->skipped > 0)
            tell(std::to_string(soFar->skipped) + " friends without a numeric id of at most " +
                 std::to_string(graph::kMaxFriendIdDigits) + " digits were left out");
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
    // mailAddress() takes the recipients before the subject, the other way round from this method.
    ctx_.device->openUrl(mailAddress(recipients, subject, body));
}

void GraphSocial::describeState(JsonWriter& j) const {
    Social::describeState(j);
    j.field("checkingLogin", checkingSavedLogin_);
    j.key("login");
    // "login" is null both without a login and while one still waits for its code.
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

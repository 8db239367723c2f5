#pragma once
// The social network's web graph, played on a loopback port that the system chooses: the device
// login (its answers scripted by the test), "me", the paged friends list, and the token check
// that the score server asks. Tokens it issued name their player; any other gets the network's
// "invalid token" answer. It keeps the address of every request, to show where tokens travelled.

#include <httplib.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class FakeNetwork {
  public:
    static constexpr const char* kAppId = "424242";
    static constexpr const char* kClientToken = "c0ffee";
    static constexpr const char* kUserCode = "KLV-7Q2X";

    struct Player {
        std::string name, email, gender, locale;
        std::vector<std::string> friends;
    };
    // What the login-status endpoint answers, one poll after the other; when the script has
    // run out it keeps saying "pending".
    enum class Poll { Pending, SlowDown, Approve, Expired, Refused, Garbage, Unavailable };

    FakeNetwork() {
        server_.Post("/v1/device/login", [this](const auto& q, auto& a) { deviceLogin(q, a); });
        server_.Post("/v1/device/login_status",
                     [this](const auto& q, auto& a) { loginStatus(q, a); });
        server_.Get("/v1/me", [this](const auto& q, auto& a) { me(q, a); });
        server_.Get("/v1/me/friends", [this](const auto& q, auto& a) { friends(q, a); });
        server_.Get("/verify", [this](const auto& q, auto& a) { verify(q, a); });
        server_.set_logger([this](const auto& q, const auto&) {
            std::lock_guard lock(mutex_);
            targets_.push_back(q.target);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the fake network found no port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The socket listens from the bind on; this only makes the stop() below meet a server.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeNetwork() {
        server_.stop();
        thread_.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string graph() const { return base() + "/v1"; }
    std::string verifyUrl() const { return base() + "/verify?fields=id"; }

    // --- what the test sets up ---
    void addPlayer(const std::string& id, Player p) {
        std::lock_guard lock(mutex_);
        players_[id] = std::move(p);
    }
    void script(std::vector<Poll> polls, std::string approvedId = "42") {
        std::lock_guard lock(mutex_);
        polls_.assign(polls.begin(), polls.end());
        approvedId_ = std::move(approvedId);
    }
    // The token the next approval hands out (and who owns it); tokens may be given to test the
    // score server's check of someone else's session.
    std::string issueToken(const std::string& id) {
        std::lock_guard lock(mutex_);
        const std::string token = "tok-" + id + "-" + std::to_string(++issued_);
        owners_[token] = id;
        return token;
    }
    void revokeAll() {
        std::lock_guard lock(mutex_);
        owners_.clear();
    }
    // Replaces the body of "me" answers (status 200): garbage, truncated or huge answers.
    void answerMeWith(std::string body) {
        std::lock_guard lock(mutex_);
        meBody_ = std::move(body);
    }
    void setFriendsPageSize(size_t n) {
        std::lock_guard lock(mutex_);
        pageSize_ = n;
    }
    void setExpiresIn(int s) { setExpiresIn(std::to_string(s)); }
    // The device code's and the token's "expires_in" as JSON text, however hostile ("1e300").
    void setExpiresIn(std::string jsonText) {
        std::lock_guard lock(mutex_);
        expiresIn_ = std::move(jsonText);
    }
    void setTokenLifetime(std::string jsonText) {
        std::lock_guard lock(mutex_);
        tokenLifetime_ = std::move(jsonText);
    }

    // --- what the test reads ---
    int polls() {
        std::lock_guard lock(mutex_);
        return pollCount_;
    }
    std::string lastScope() {
        std::lock_guard lock(mutex_);
        return lastScope_;
    }
    std::vector<std::string> targets() {
        std::lock_guard lock(mutex_);
        return targets_;
    }

  private:
    using Request = httplib::Request;
    using Response = httplib::Response;

    static void json(Response& a, int status, const nlohmann::json& body) {
        a.status = status;
        a.set_content(body.dump(), "application/json");
    }
    static void oauthError(Response& a, int status, long code, long subcode = 0) {
        nlohmann::json error = {{"message", "refused"}, {"type", "OAuthException"}, {"code", code}};
        if (subcode) error["error_subcode"] = subcode;
        json(a, status, {{"error", error}});
    }
    bool appTokenOk(const Request& q) {
        return q.get_param_value("access_token") == std::string(kAppId) + "|" + kClientToken;
    }
    // The player whose bearer token came with the request; empty when none or unknown.
    std::string bearer(const Request& q) {
        const std::string h = q.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        if (h.rfind(prefix, 0) != 0) return {};
        const auto it = owners_.find(h.substr(prefix.size()));
        return it == owners_.end() ? std::string() : it->second;
    }

    void deviceLogin(const Request& q, Response& a) {
        std::lock_guard lock(mutex_);
        if (!appTokenOk(q)) return oauthError(a, 400, 190);
        lastScope_ = q.get_param_value("scope");
        a.set_content(std::string(R"({"code": "device-code-1", "user_code": ")") + kUserCode +
                          R"(", "verification_uri": ")" + base() +
                          R"(/device", "interval": 5, "expires_in": )" + expiresIn_ + "}",
                      "application/json");
    }

    void loginStatus(const Request& q, Response& a) {
        std::unique_lock lock(mutex_);
        ++pollCount_;
        if (!appTokenOk(q) || q.get_param_value("code") != "device-code-1")
            return oauthError(a, 400, 190);
        const Poll next = polls_.empty() ? Poll::Pending : polls_.front();
        if (!polls_.empty()) polls_.pop_front();
        switch (next) {
            case Poll::Pending:
                return oauthError(a, 400, 31, 1349174);
            case Poll::SlowDown:
                return oauthError(a, 400, 31, 1349172);
            case Poll::Expired:
                return oauthError(a, 400, 31, 1349152);
            case Poll::Refused:
                return oauthError(a, 400, 1, 0);
            case Poll::Garbage:
                a.set_content("{\"access_tok", "application/json");
                return;
            case Poll::Unavailable:
                a.status = 503;
                a.set_content("<html>busy</html>", "text/html");
                return;
            case Poll::Approve: {
                const std::string id = approvedId_;
                lock.unlock();
                const std::string token = issueToken(id);
                lock.lock();
                return a.set_content(
                    R"({"access_token": ")" + token + R"(", "expires_in": )" + tokenLifetime_ + "}",
                    "application/json");
            }
        }
    }

    void me(const Request& q, Response& a) {
        std::lock_guard lock(mutex_);
        const std::string id = bearer(q);
        if (id.empty()) return oauthError(a, 400, 190);
        if (!meBody_.empty()) return a.set_content(meBody_, "application/json");
        const Player& p = players_[id];
        json(a, 200,
             {{"id", id},
              {"name", p.name},
              {"email", p.email},
              {"gender", p.gender},
              {"locale", p.locale}});
    }

    void friends(const Request& q, Response& a) {
        std::lock_guard lock(mutex_);
        const std::string id = bearer(q);
        if (id.empty()) return oauthError(a, 400, 190);
        const auto& all = players_[id].friends;
        const size_t from = q.has_param("after") ? std::stoul(q.get_param_value("after")) : 0;
        nlohmann::json data = nlohmann::json::array();
        for (size_t i = from; i < all.size() && i < from + pageSize_; ++i)
            data.push_back({{"id", all[i]}, {"name", players_[all[i]].name}});
        nlohmann::json body = {{"data", data}};
        const size_t after = from + pageSize_;
        body["paging"] = {
            {"cursors", {{"before", std::to_string(from)}, {"after", std::to_string(after)}}}};
        if (after < all.size())
            body["paging"]["next"] = graph() + "/me/friends?after=" + std::to_string(after);
        json(a, 200, body);
    }

    void verify(const Request& q, Response& a) {
        std::lock_guard lock(mutex_);
        const auto it = owners_.find(q.get_param_value("access_token"));
        if (it == owners_.end()) return oauthError(a, 400, 190);
        json(a, 200, {{"id", it->second}});
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, Player> players_;
    std::map<std::string, std::string> owners_;  // token -> id
    std::deque<Poll> polls_;
    std::string approvedId_ = "42";
    std::string meBody_;
    std::string lastScope_;
    std::vector<std::string> targets_;
    size_t pageSize_ = 2;
    std::string expiresIn_ = "300";
    std::string tokenLifetime_ = "5184000";
    int issued_ = 0;
    int pollCount_ = 0;
};

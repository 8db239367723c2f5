#pragma once
// The built kalvorin-score-server as its own process, on a loopback port that the system has just
// handed out, its database in the test's folder and its token check pointed where the test says.
// Ready once it answers a friends' request; a port that someone else took meanwhile is tried again
// with a fresh one.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

#include "support/child_process.h"

class ScoreServerProcess {
  public:
    ScoreServerProcess(const std::filesystem::path& folder, const std::string& verifyUrl,
                       const std::string& pictureBase) {
        for (int attempt = 0; attempt < 3 && !process_; ++attempt) {
            port_ = freePort();
            auto p = std::make_unique<ChildProcess>(
                std::vector<std::string>{KALVORIN_SCORE_SERVER_BINARY, "--listen",
                                         "127.0.0.1:" + std::to_string(port_), "--db",
                                         (folder / "scores.db").string(), "--verify-url", verifyUrl,
                                         "--picture-base", pictureBase},
                std::map<std::string, std::string>{}, folder / "server.log", folder / "server.out");
            if (waitUntilAnswering(*p))
                process_ = std::move(p);
            else
                p->stop(std::chrono::milliseconds(0));
        }
        if (!process_) throw std::runtime_error("the score server did not start; see server.log");
    }

    ~ScoreServerProcess() {
        if (process_) process_->stop(std::chrono::milliseconds(0));
    }
    ScoreServerProcess(const ScoreServerProcess&) = delete;
    ScoreServerProcess& operator=(const ScoreServerProcess&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/k"; }

    // The server's friends' answer for the ids, as XML text (empty when it gave none).
    std::string friends(const std::string& ids) const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(2);
        auto answer =
            client.Post("/k/friends", "fbFacebookIds=" + ids, "application/x-www-form-urlencoded");
        return answer && answer->status == 200 ? answer->body : std::string();
    }
    int upload(const std::string& form) const {
        httplib::Client client("127.0.0.1", port_);
        auto answer = client.Post("/k/upload", form, "application/x-www-form-urlencoded");
        return answer ? answer->status : 0;
    }

  private:
    static int freePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            close(fd);
            throw std::runtime_error("no free port");
        }
        close(fd);
        return ntohs(a.sin_port);
    }
    bool waitUntilAnswering(ChildProcess& p) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (p.ended()) return false;
            if (friends("").find("nrRows") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

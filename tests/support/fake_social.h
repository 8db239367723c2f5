#pragma once
// A social-network component that is supported and records what the game asks of it. Answers
// are delivered only when a test says so, and then through the clock's post(): after the asking
// call has returned, as on a device.

#include <functional>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/social.h"

class FakeSocial : public rt::Social {
  public:
    bool isSupported() const override { return true; }
    void init(const std::string& appId, const std::string& extra) override {
        calls.push_back("init " + appId + " [" + extra + "]");
    }
    bool isLoggedIn() const override { return loggedInState; }
    bool checkingLogin() const override { return checking; }
    std::string accessToken() const override { return token; }
    void login(const std::string& permissions) override { calls.push_back("login " + permissions); }
    void requestMe() override { calls.push_back("me"); }
    void graphRequest(const std::string& path) override { calls.push_back("graph " + path); }
    void requestFriends() override { calls.push_back("friends"); }
    void showTweetSheet(const std::string& text) override { calls.push_back("tweet " + text); }
    void showEmailComposer(const std::string& subject, const std::vector<std::string>&,
                           const std::string&, bool html) override {
        calls.push_back("mail " + subject + (html ? " html" : ""));
    }

    // Each queues its event; it arrives at the clock's next drain.
    void answerLogin() {
        later([this] {
            loggedInState = true;
            loggedIn.emit();
        });
    }
    void answerLoginCancelled() {
        later([this] { loginCancelled.emit(); });
    }
    void answerFailure() {
        later([this] { requestFailed.emit(); });
    }
    // The start's check of the kept login ends, keeping it or dropping it.
    void answerLoginCheck(bool kept) {
        later([this, kept] {
            checking = false;
            loggedInState = kept;
            loginChecked.emit();
        });
    }
    void answer(rt::SocialResponse response) {
        later([this, response] { requestResponse.emit(response); });
    }

    std::vector<std::string> calls;
    bool loggedInState = false;
    bool checking = false;
    std::string token;
    rt::Clock* clock = nullptr;  // set by the test before answering

  private:
    void later(std::function<void()> fn) { clock->post(std::move(fn)); }
};

#pragma once
// A social-network component that is supported and records what the game asks of it. Answers
// are delivered only when a test says so, after the asking call has returned, as on a device.

#include <string>
#include <vector>

#include "runtime/social.h"

class FakeSocial : public rt::Social {
public:
    bool isSupported() const override { return true; }
    void init(const std::string& appId, const std::string& extra) override {
        calls.push_back("init " + appId + " [" + extra + "]");
    }
    bool isLoggedIn() const override { return loggedInState; }
    void login(const std::string& permissions) override { calls.push_back("login " + permissions); }
    void requestMe() override { calls.push_back("me"); }
    void graphRequest(const std::string& path) override { calls.push_back("graph " + path); }
    void requestFriends() override { calls.push_back("friends"); }
    void showTweetSheet(const std::string& text) override { calls.push_back("tweet " + text); }
    void showEmailComposer(const std::string& subject, const std::vector<std::string>&,
                           const std::string&, bool html) override {
        calls.push_back("mail " + subject + (html ? " html" : ""));
    }

    std::vector<std::string> calls;
    bool loggedInState = false;
};

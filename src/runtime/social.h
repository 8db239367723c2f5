#pragma once
// The social-network component as the game uses it: a support test, the connection, login,
// profile and friends requests, and the tweet and e-mail sheets. Answers arrive as events after
// the call that asked for them has returned.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/events.h"
#include "runtime/json.h"

namespace rt {

struct SocialProfile {
    std::string id, name, email, gender;
    std::map<std::string, std::string> properties;  // named properties read as text ("locale" ...)
};

struct SocialResponse {
    std::string path;  // the request's path ("me", "me/friends" ...)
    std::vector<SocialProfile> profiles;
};

class Social {
  public:
    virtual ~Social() = default;

    virtual bool isSupported() const = 0;
    virtual void init(const std::string& applicationId, const std::string& extra) = 0;
    virtual bool isLoggedIn() const = 0;
    // Whether a login kept from the last run is still being checked with the network; until the
    // check ends (`loginChecked`), isLoggedIn() says only that a login is kept.
    virtual bool checkingLogin() const { return false; }
    // The logged-in session's access token: the score server asks the network whose it is before
    // it stores a score under an id. Empty when nobody is logged in.
    virtual std::string accessToken() const = 0;
    virtual void login(const std::string& permissions) = 0;
    virtual void requestMe() = 0;
    virtual void graphRequest(const std::string& path) = 0;
    virtual void requestFriends() = 0;
    virtual void showTweetSheet(const std::string& text) = 0;
    virtual void showEmailComposer(const std::string& subject,
                                   const std::vector<std::string>& recipients,
                                   const std::string& body, bool html) = 0;

    // For the headless runner: the component's state as fields of an open JSON object.
    virtual void describeState(JsonWriter& j) const {
        j.field("supported", isSupported()).field("loggedIn", isLoggedIn());
    }

    Signal<> loggedIn;
    Signal<> loginChecked;  // the check of a kept login ended, with the login kept or dropped
    Signal<> loginCancelled;
    Signal<> requestFailed;
    Signal<const SocialResponse&> requestResponse;
};

// The component where no application id and client token are configured: not supported, does
// nothing.
class UnsupportedSocial : public Social {
  public:
    bool isSupported() const override { return false; }
    void init(const std::string&, const std::string&) override {}
    bool isLoggedIn() const override { return false; }
    std::string accessToken() const override { return {}; }
    void login(const std::string&) override {}
    void requestMe() override {}
    void graphRequest(const std::string&) override {}
    void requestFriends() override {}
    void showTweetSheet(const std::string&) override {}
    void showEmailComposer(const std::string&, const std::vector<std::string>&, const std::string&,
                           bool) override {}
};

}  // namespace rt

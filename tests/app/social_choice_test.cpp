// Which component the game runs with, from the settings file and the environment.

#include "app/social_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "runtime/operator_log.h"
#include "runtime/platform.h"
#include "runtime/settings/settings.h"
#include "runtime/social.h"

namespace {

// The whole line as it reaches the stream, program name and newline included, because the test
// compares it exactly.
constexpr const char* kSharingOff =
    "kalvorin: sharing is off: no Facebook application id and client token are configured "
    "(facebook_app_id, facebook_client_token; see settings.md in the game's documentation)\n";

// Sets a variable for one case, or clears it when the value is null, and clears it again at the
// end so that nothing leaks into the next case. An earlier value is not restored. The name is kept
// as a pointer and must outlive the object.
struct Env {
    Env(const char* name, const char* value) : name(name) {
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Env() { unsetenv(name); }
    const char* name;
};

TEST(SocialChoice, TheNetworkNeedsBothAnAppIdAndAClientTokenFromTheFileOrTheEnvironment) {
    struct Case {
        const char *envId, *envToken;
        std::string file;
        bool supported;
        std::string appId;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, "", false, "000000000000000"},
        {nullptr, nullptr, "facebook_app_id = 123\n", false, "123"},
        {nullptr, nullptr, "facebook_client_token = abc\n", false, "000000000000000"},
        {nullptr, nullptr, "facebook_app_id = 123\nfacebook_client_token = abc\n", true, "123"},
        {"123", "abc", "", true, "123"},
        {"123", "abc", "facebook_app_id = 456\n", true, "456"},  // the file wins
        {"123", "abc", "facebook_client_token =\n", false, "123"},
        {"12x", "abc", "", false, "000000000000000"},  // not an id: told and ignored
        {"123", "abc\nscore_server = http://elsewhere", "", false, "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.envId ? c.envId : "-") + "/" + (c.envToken ? c.envToken : "-"));
        Env id(kAppIdVariable, c.envId), token(kClientTokenVariable, c.envToken);
        std::ostringstream messages;
        rt::OperatorLog log("kalvorin", messages);
        rt::Settings settings(KalvorinSettings::definitions());
        // The order decides who wins: the file is loaded over the environment's values. With 123
        // in the environment and 456 in the file the id is 456, and an empty token in the file
        // switches the network off although the environment has one.
        readSocialEnvironment(settings, log.stream());
        settings.loadText(c.file, "test", log.stream());
        const KalvorinSettings values = KalvorinSettings::from(settings);
        EXPECT_EQ(values.facebookAppId, c.appId);
        // Holds for the last row too: the line break in its token must not smuggle in a second
        // setting.
        EXPECT_EQ(values.scoreServer, "http://127.0.0.1:8080/kalvorin");
        rt::PlatformOptions o;
        o.headless = true;
        rt::Platform platform(o);
        // Reading the settings may already have logged something, as for the id 12x, so only the
        // text added after this point is compared.
        const std::string before = messages.str();
        const auto social = chooseSocial(values, platform.ctx, log.stream());
        EXPECT_EQ(social->isSupported(), c.supported);
        // Without the network the operator is told so, in one line.
        const std::string told = messages.str().substr(before.size());
        EXPECT_EQ(told, c.supported ? "" : kSharingOff);
    }
}

}  // namespace

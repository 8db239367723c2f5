/*
 * Feeds the network's id and token from the environment into the settings, and later picks the
 * social component from the finished values. The order matters: KalvorinSettings::from makes
 * copies, so a variable read after it would not reach chooseSocial.
 */
#include "app/social_choice.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "runtime/settings/settings.h"
#include "runtime/social.h"
#include "runtime/social/graph_social.h"
#include "runtime/social/token_file.h"

void readSocialEnvironment(rt::Settings& settings, std::ostream& diagnostics) {
    const std::pair<const char*, const char*> variables[] = {
        {kAppIdVariable, "facebook_app_id"}, {kClientTokenVariable, "facebook_client_token"}};
    for (const auto& [variable, key] : variables) {
        const char* value = std::getenv(variable);
        // An unset variable leaves the setting alone; one that is set but empty is still passed
        // on, as an empty value.
        if (!value) continue;
        const std::string v = value;
        // One line each: a value cannot bring in a second setting.
        if (v.find_first_of("\r\n") != std::string::npos) {
            diagnostics << variable << " holds a line break; it is ignored\n";
            continue;
        }
        // The value is wrapped as a line of settings text, for example "facebook_app_id = 123".
        settings.loadText(std::string(key) + " = " + v + "\n", variable, diagnostics);
    }
}

bool socialConfigured(const KalvorinSettings& values) {
    const std::string& id = values.facebookAppId;
    // An id of zeros alone counts as none, and so does an empty one, since any_of over nothing is
    // false. "0012" counts as an id.
    const bool someId = std::any_of(id.begin(), id.end(), [](char c) { return c != '0'; });
    return someId && !values.facebookClientToken.empty();
}

std::unique_ptr<rt::Social> chooseSocial(const KalvorinSettings& values, rt::Context& ctx,
                                         std::ostream& diagnostics) {
    if (!socialConfigured(values)) {
        diagnostics << "sharing is off: no Facebook application id and client token "
                       "are configured (facebook_app_id, facebook_client_token; see settings.md "
                       "in the game's documentation)\n";
        // A real object is returned in this case too, so main can dereference the result without a
        // test.
        return std::make_unique<rt::UnsupportedSocial>();
    }
    rt::GraphSocialConfig config;
    config.clientToken = values.facebookClientToken;
    config.graphAddress = values.facebookGraphAddress;
    config.tokenFile = values.facebookTokenFile.empty()
                           ? rt::defaultStateFile("kalvorin", "facebook-login.json")
                           : std::filesystem::path(values.facebookTokenFile);
    // A missing state folder does not stop the component from being made; the player is told and
    // the empty path is passed on.
    if (config.tokenFile.empty())
        diagnostics << "no home folder for the Facebook login; it lasts for this run only\n";
    return std::make_unique<rt::GraphSocial>(ctx, std::move(config), diagnostics);
}

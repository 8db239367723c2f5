/*
 * Builds the table of setting keys, defaults and checks, and turns a filled rt::Settings into a
 * plain struct of strings. definitions() goes into the rt::Settings constructor, outside values
 * are read over its defaults, and from() then copies each value out by its key. The key strings
 * are what ties the two functions together, so a key added, renamed or removed in one must change
 * in the other.
 */
#include "app/KalvorinSettings.h"

#include <algorithm>
#include <cctype>

#include "runtime/rating/rating_prompt.h"

namespace {

constexpr const char* kWebAddress = "an http:// or https:// address";

rt::SettingDefinition text(std::string key, std::string defaultValue) {
    // The null pointer stands where address() passes a check, so a definition made here carries no
    // rule for its value.
    return {std::move(key), std::move(defaultValue), nullptr, {}};
}

rt::SettingDefinition address(std::string key, std::string defaultValue) {
    return {std::move(key), std::move(defaultValue), &rt::isWebAddress, kWebAddress};
}

// One to 32 ASCII digits. Leading zeros count as digits, so the all-zero default satisfies its own
// check; an empty text does not.
bool isDigits(std::string_view v) {
    return !v.empty() && v.size() <= 32 &&
           std::all_of(v.begin(), v.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// An empty text passes, because all_of over nothing is true, and that lets the token be left
// unset. The lambda takes unsigned char because isalnum is undefined for negative char values.
bool isClientToken(std::string_view v) {
    return v.size() <= 128 &&
           std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

std::vector<rt::SettingDefinition> KalvorinSettings::definitions() {
    return {
        text("banner_ad_unit", "kalvorin-banner"),
        text("interstitial_ad_unit", "kalvorin-interstitial"),
        {"facebook_app_id", "000000000000000", &isDigits, "the application id's digits"},
        {"facebook_client_token", "", &isClientToken, "letters and digits, or nothing"},
        address("facebook_graph_address", "https://graph.facebook.com/v19.0"),
        text("facebook_token_file", ""),
        text("store_app_id", "org.kalvorin.game"),
        address("store_page_base", rt::RatingPrompt::kAndroidStorePage),
        address("score_server", "http://127.0.0.1:8080/kalvorin"),
        address("social_page", "https://kalvorin.example.org/facebook"),
        address("profile_picture_base", "https://graph.facebook.com/"),
        address("promo_short_link", "https://kalvorin.example.org/get"),
        address("web_address", "https://kalvorin.example.org/"),
        text("share_recipients", "friends@kalvorin.example.org,news@kalvorin.example.org"),
    };
}

KalvorinSettings KalvorinSettings::load(const std::filesystem::path& configPath,
                                        std::ostream& diagnostics) {
    rt::Settings settings(definitions());
    if (!configPath.empty()) settings.loadFile(configPath, diagnostics);
    return from(settings);
}

// settings must have been built from definitions(), whose keys are the ones asked for here. The
// strings are copies: a later change to settings does not reach a struct already made.
KalvorinSettings KalvorinSettings::from(const rt::Settings& settings) {
    KalvorinSettings values;
    values.bannerAdUnit = settings.get("banner_ad_unit");
    values.interstitialAdUnit = settings.get("interstitial_ad_unit");
    values.facebookAppId = settings.get("facebook_app_id");
    values.facebookClientToken = settings.get("facebook_client_token");
    values.facebookGraphAddress = settings.get("facebook_graph_address");
    values.facebookTokenFile = settings.get("facebook_token_file");
    values.storeAppId = settings.get("store_app_id");
    values.storePageBase = settings.get("store_page_base");
    values.scoreServer = settings.get("score_server");
    values.socialPage = settings.get("social_page");
    values.profilePictureBase = settings.get("profile_picture_base");
    values.promoShortLink = settings.get("promo_short_link");
    values.webAddress = settings.get("web_address");
    values.shareRecipients = settings.get("share_recipients");
    return values;
}

#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/settings/settings.h"

// The game's outside addresses and identifiers, read once at start-up from the file given by
// --config (docs/settings.md lists every key). Without a file every value is its default.
struct KalvorinSettings {
    std::string bannerAdUnit;
    std::string interstitialAdUnit;
    std::string facebookAppId;         // digits; all zeros (the default): none
    std::string facebookClientToken;   // empty: none; without both the network is not offered
    std::string facebookGraphAddress;  // the network's graph, with its API version
    std::string facebookTokenFile;     // where the login is kept; empty: the XDG state folder
    std::string storeAppId;          // the rating prompt's store page; empty makes its set-up fail
    std::string storePageBase;       // the store page is this + the store app id
    std::string scoreServer;         // the score server's address
    std::string socialPage;          // the game's Facebook page, opened from the home screen
    std::string profilePictureBase;  // + a Facebook id + "/picture": a player's public picture
    std::string promoShortLink;      // ends the promotional tweet
    std::string webAddress;          // ends the promotional e-mail
    std::string shareRecipients;     // the promotional e-mail's two recipients, joined by ","

    // Every setting with its default, in the order docs/settings.md gives them.
    static std::vector<rt::SettingDefinition> definitions();

    // The defaults, with the file at configPath read over them when configPath is not empty.
    // Problems with the file are told on diagnostics, one line each.
    static KalvorinSettings load(const std::filesystem::path& configPath,
                                 std::ostream& diagnostics);

    static KalvorinSettings from(const rt::Settings& settings);
};

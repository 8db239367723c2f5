#pragma once
// Which social-network component the game runs with: the network's own, through its web graph,
// when an application id and a client token are configured; else the unsupported one, and the
// game behaves as without the network.

#include <iosfwd>
#include <memory>

#include "app/KalvorinSettings.h"

namespace rt {
struct Context;
class Settings;
class Social;
}  // namespace rt

inline constexpr const char* kAppIdVariable = "KALVORIN_FACEBOOK_APP_ID";
inline constexpr const char* kClientTokenVariable = "KALVORIN_FACEBOOK_CLIENT_TOKEN";

// Takes the application id and the client token from the environment, where given, so that a
// packager need not write them into a file. Read before the settings file, which wins over them.
void readSocialEnvironment(rt::Settings& settings, std::ostream& diagnostics);

bool socialConfigured(const KalvorinSettings& values);

// ctx's services must outlive the component. Without the network configured it says so on
// diagnostics, once, at start.
std::unique_ptr<rt::Social> chooseSocial(const KalvorinSettings& values, rt::Context& ctx,
                                         std::ostream& diagnostics);

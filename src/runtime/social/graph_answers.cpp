#include "runtime/social/graph_answers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/http/http_client.h"

namespace rt::graph {

namespace {

using nlohmann::json;

// The device login's answers while it waits, in the network's own error sub-codes and in the
// names of the OAuth device flow.
constexpr long kPendingSubcode = 1349174;
constexpr long kSlowDownSubcode = 1349172;
constexpr long kExpiredSubcode = 1349152;
constexpr long kInvalidTokenCode = 190;
constexpr long kSessionCode = 102;

json parse(const std::string& body) {
    return json::parse(body, nullptr, /*allow_exceptions=*/false);
}

std::string text(const json& object, const char* member) {
    const auto it = object.find(member);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<double> positive(const json& object, const char* member) {
    const auto it = object.find(member);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v) || v <= 0) return std::nullopt;
    return v;
}

// A number of seconds that the network gives for how long something lasts, kept to what the game
// can count: nothing where it is missing, not a number, zero or negative, and at most `longest`
// however large (1e300 included), so that adding it to a time can never overflow.
std::optional<double> duration(const json& object, const char* member, double longest) {
    const auto v = positive(object, member);
    if (!v) return std::nullopt;
    return std::min(*v, longest);
}

long number(const json& object, const char* member) {
    const auto it = object.find(member);
    return it != object.end() && it->is_number_integer() ? it->get<long>() : 0;
}

// Ids travel on to the score server joined by commas: only plain ids are ids.
std::optional<std::string> readId(const json& object) {
    const auto it = object.find("id");
    if (it == object.end()) return std::nullopt;
    std::string id;
    if (it->is_string())
        id = it->get<std::string>();
    else if (it->is_number_unsigned())
        id = std::to_string(it->get<unsigned long long>());
    const bool plain =
        !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '_' || c == '-';
        });
    if (!plain) return std::nullopt;
    return id;
}

// The score server looks friends up by their ids, joined by commas: a friend's id is the
// network's numeric id, as text.
std::optional<std::string> readFriendId(const json& object) {
    auto id = readId(object);
    if (!id || id->size() > kMaxFriendIdDigits ||
        !std::all_of(id->begin(), id->end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return id;
}

std::optional<SocialProfile> profileOf(const json& object,
                                       std::optional<std::string> (*idOf)(const json&) = readId) {
    if (!object.is_object()) return std::nullopt;
    auto id = idOf(object);
    if (!id) return std::nullopt;
    SocialProfile p;
    p.id = *id;
    p.name = text(object, "name");
    p.email = text(object, "email");
    p.gender = text(object, "gender");
    for (const auto& [name, value] : object.items()) {
        if (name == "id" || name == "name" || name == "email" || name == "gender") continue;
        if (value.is_string())
            p.properties[name] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean())
            p.properties[name] = value.dump();
    }
    return p;
}

}  // namespace

std::optional<DeviceCode> readDeviceCode(const std::string& body) {
    const json j = parse(body);
    if (!j.is_object()) return std::nullopt;
    DeviceCode d;
    d.code = text(j, "code");
    d.userCode = text(j, "user_code");
    d.verificationAddress = text(j, "verification_uri");
    if (d.code.empty() || d.userCode.empty() || d.userCode.size() > 64 ||
        !isFetchableAddress(d.verificationAddress))
        return std::nullopt;
    // A code whose lifetime the network leaves out or gives unusable waits as long as any: the
    // network's own "expired" answer still ends it.
    d.expiresInS = duration(j, "expires_in", kLongestLoginWaitS).value_or(kLongestLoginWaitS);
    // An interval the network leaves out is 5 s; one it gives is kept within reason.
    d.intervalS = std::clamp(positive(j, "interval").value_or(5.0), 1.0, 60.0);
    return d;
}

LoginStatus readLoginStatus(long httpStatus, const std::string& body) {
    LoginStatus s;
    if (httpStatus == 0 || httpStatus >= 500) {
        s.kind = LoginStatus::Unanswered;
        return s;
    }
    const json j = parse(body);
    if (!j.is_object()) return s;
    if (httpStatus >= 200 && httpStatus <= 299) {
        s.accessToken = text(j, "access_token");
        if (s.accessToken.empty() || s.accessToken.size() > 4096) return s;
        s.expiresInS = duration(j, "expires_in", kLongestTokenLifetimeS).value_or(0);
        s.kind = LoginStatus::Approved;
        return s;
    }
    if (httpStatus < 400) return s;
    const auto error = j.find("error");
    if (error == j.end()) return s;
    std::string name = error->is_string() ? error->get<std::string>() : std::string();
    const long subcode = error->is_object() ? number(*error, "error_subcode") : 0;
    if (subcode == kPendingSubcode || name == "authorization_pending")
        s.kind = LoginStatus::Pending;
    else if (subcode == kSlowDownSubcode || name == "slow_down")
        s.kind = LoginStatus::SlowDown;
    else if (subcode == kExpiredSubcode || name == "expired_token")
        s.kind = LoginStatus::Expired;
    else if (error->is_object() || !name.empty())
        s.kind = LoginStatus::Refused;
    return s;
}

bool saysTokenInvalid(long httpStatus, const std::string& body) {
    if (httpStatus == 401) return true;
    const json j = parse(body);
    if (!j.is_object()) return false;
    const auto error = j.find("error");
    if (error == j.end() || !error->is_object()) return false;
    const long code = number(*error, "code");
    return code == kInvalidTokenCode || code == kSessionCode;
}

std::optional<SocialProfile> readProfile(const std::string& body) {
    return profileOf(parse(body));
}

std::optional<FriendsPage> readFriendsPage(const std::string& body) {
    const json j = parse(body);
    if (!j.is_object()) return std::nullopt;
    const auto data = j.find("data");
    if (data == j.end() || !data->is_array()) return std::nullopt;
    FriendsPage page;
    // One friend the game cannot use costs only that friend, not the whole list.
    for (const json& entry : *data) {
        if (auto friendProfile = profileOf(entry, readFriendId))
            page.friends.push_back(std::move(*friendProfile));
        else
            ++page.skipped;
    }
    if (const auto paging = j.find("paging"); paging != j.end() && paging->is_object()) {
        const bool more = paging->contains("next");
        if (const auto cursors = paging->find("cursors");
            more && cursors != paging->end() && cursors->is_object())
            page.nextCursor = text(*cursors, "after");
    }
    return page;
}

}  // namespace rt::graph

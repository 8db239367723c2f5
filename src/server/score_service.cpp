#include "server/score_service.h"

#include <algorithm>
#include <iostream>

#include "game/friends_scores_format.h"
#include "game/score_upload_format.h"
#include "levels/defs/level_rules.h"
#include "levels/defs/level_table.h"
#include "runtime/http/percent_encoding.h"
#include "server/address_group.h"

namespace scores {

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

HttpResponseOut bad(int status, const std::string& why) {
    return {status, "text/plain; charset=utf-8", why + "\n"};
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

std::int64_t mostPointsAPlayerCanHold() {
    return kalvorin::mostTotalPoints(kalvorin::LevelTable::instance().rows());
}

std::size_t largestFriendsRequestBytes() {
    const std::string longestId(kLongestFriendIdDigits, '9');
    std::string ids = longestId;
    for (std::size_t i = 1; i < kMostFriendIds; ++i) ids += friendsScores::kIdSeparator + longestId;
    return rt::percentEncode(friendsScores::kIds).size() + 1 + rt::percentEncode(ids).size();
}

ScoreService::ScoreService(ScoreStore& store, TokenVerifier& verifier, std::string pictureBase,
                           ServiceLimits limits)
    : store_(store),
      verifier_(verifier),
      pictureBase_(std::move(pictureBase)),
      limits_(std::move(limits)),
      confirmed_(limits_.tokenMemory),
      perId_(limits_.uploadsPerIdPerMinute),
      perAddress_(limits_.uploadsPerAddressPerMinute) {}

HttpResponseOut ScoreService::handle(const HttpRequestIn& request) {
    if (endsWith(request.path, "/health"))
        return request.method == "GET" ? health() : bad(405, "GET only");
    const bool isUpload = endsWith(request.path, scoreUpload::kPath);
    const bool isFriends = endsWith(request.path, friendsScores::kPath);
    if (!isUpload && !isFriends) return bad(404, "unknown request");
    if (request.method != "POST") return bad(405, "POST only");
    auto type = request.headers.find("content-type");
    if (type == request.headers.end() ||
        type->second.compare(0, 33, "application/x-www-form-urlencoded") != 0)
        return bad(415, "fields are sent as application/x-www-form-urlencoded");
    auto fields = decodeForm(request.body);
    if (!fields) return bad(400, "malformed form");
    for (const auto& [name, value] : *fields) {
        const size_t limit =
            name == scoreUpload::kToken ? limits_.maxTokenBytes : limits_.maxFieldBytes;
        if (name != friendsScores::kIds && value.size() > limit)
            return bad(400, "field too long: " + name);
        if (!isPlainUtf8(name) || !isPlainUtf8(value))
            return bad(400, "field is not UTF-8 text: " + (isPlainUtf8(name) ? name : "?"));
    }
    return isUpload ? upload(*fields, clientAddress(request)) : friends(*fields);
}

bool ScoreService::quick(const HttpRequestIn& request) const {
    return !endsWith(request.path, scoreUpload::kPath) && !store_.readsWait();
}

std::string ScoreService::clientAddress(const HttpRequestIn& request) const {
    if (!limits_.trustedProxy.empty() && request.peer == limits_.trustedProxy) {
        if (auto it = request.headers.find("x-forwarded-for"); it != request.headers.end()) {
            const std::string last = trimmed(it->second.substr(it->second.rfind(',') + 1));
            if (!last.empty()) return last;
        }
    }
    return request.peer;
}

Verdict ScoreService::check(const std::string& id, const std::string& token) {
    const auto now = ConfirmedTokens::Clock::now();
    if (!token.empty() && confirmed_.confirmed(id, token, now)) return Verdict::Confirmed;
    if (checksUnderWay_.fetch_add(1) >= limits_.maxConcurrentChecks) {
        checksUnderWay_.fetch_sub(1);
        return Verdict::Unavailable;
    }
    const Verdict verdict = verifier_.verify(id, token);
    checksUnderWay_.fetch_sub(1);
    if (verdict == Verdict::Confirmed) confirmed_.remember(id, token, now);
    return verdict;
}

HttpResponseOut ScoreService::upload(const Fields& fields, const std::string& address) {
    auto get = [&](const char* name) {
        auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
    };
    // fbEmail, fbLocation and fbGender are checked as every field is, and dropped: nothing shows
    // them, so nothing keeps them.
    using namespace scoreUpload;
    Player p{get(kId), get(kUsername), 0};
    if (p.id.empty()) return bad(400, std::string(kId) + " is missing");
    if (p.id.find(',') != std::string::npos) return bad(400, std::string(kId) + " holds a ','");
    const std::string points = get(kPoints);
    if (points.empty() ||
        !std::all_of(points.begin(), points.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return bad(400, std::string(kPoints) + " is not a whole number of zero or more");
    const std::string tooMany = std::string(kPoints) + " is more than the levels can give";
    const auto digits = points.find_first_not_of('0');
    if (digits != std::string::npos && points.size() - digits > 18) return bad(422, tooMany);
    p.points = std::stoll(points);
    if (p.points > limits_.maxPoints) return bad(422, tooMany);
    // Counted per address group: every address of one IPv6 /64 shares the turns.
    if (!perAddress_.take(addressGroup(address), RateLimiter::Clock::now()))
        return bad(429, "too many uploads from this address; try again later");
    // Asked outside any lock: checks run side by side, each within the verifier's time limits.
    switch (check(p.id, get(kToken))) {
        case Verdict::Confirmed:
            break;
        case Verdict::Refused:
            return bad(403, "the token does not belong to fbId");
        case Verdict::Unavailable:
            return bad(503, "the token cannot be checked now");
    }
    if (!perId_.take(p.id, RateLimiter::Clock::now()))
        return bad(429, "too many uploads for this id; try again later");
    try {
        store_.upload(p);
    } catch (const StoreUnavailable& e) {
        std::cerr << "kalvorin-score-server: " << e.what() << std::endl;
        return bad(503, "the scores cannot be stored now");
    }
    return {200, "application/xml; charset=utf-8", acknowledgement()};
}

HttpResponseOut ScoreService::friends(const Fields& fields) {
    std::vector<std::string> ids;
    if (auto it = fields.find(friendsScores::kIds); it != fields.end()) {
        const std::string& list = it->second;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(friendsScores::kIdSeparator, start);
            if (end == std::string::npos) end = list.size();
            std::string id = list.substr(start, end - start);
            if (id.size() > limits_.maxFieldBytes) return bad(400, "an id is too long");
            if (!id.empty()) ids.push_back(std::move(id));
            if (ids.size() > limits_.maxIds) return bad(400, "too many ids");
            start = end + 1;
        }
    }
    std::vector<Player> rows;
    try {
        rows = store_.friends(ids);
    } catch (const StoreUnavailable& e) {
        std::cerr << "kalvorin-score-server: " << e.what() << std::endl;
        return bad(503, "the scores cannot be read now");
    }
    using namespace friendsScores;
    auto element = [](const char* name, const std::string& text) {
        return std::string("<") + name + ">" + text + "</" + name + ">";
    };
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + kAnswerRoot +
                      ">" + element(kRowCount, std::to_string(rows.size()));
    for (const Player& p : rows) {
        xml += element(
            kRow,
            element(kUsername, xmlEscape(p.username)) +
                element(kPicture, xmlEscape(pictureBase_ + rt::percentEncode(p.id) + "/picture")) +
                element(kPoints, std::to_string(p.points)));
    }
    xml += std::string("</") + kAnswerRoot + ">\n";
    return {200, "application/xml; charset=utf-8", xml};
}

HttpResponseOut ScoreService::health() {
    if (!store_.healthy()) return bad(503, "the database does not answer");
    return {200, "text/plain; charset=utf-8", "ok\n"};
}

}  // namespace scores

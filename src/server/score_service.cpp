/*
 * Turns HTTP requests into score uploads, friends' answers and health checks. A request takes one
 * of two paths: handle does everything on the calling thread, while answerLater uses async_ and
 * sends its answer through a callback. Both share parse, uploadedPlayer, friendIds, refusalFor and
 * friendsAnswer, so they apply the same rules; steps that can fail yield either a ready refusal or
 * their value. An upload passes the form checks, the address limit, the token check and the id
 * limit, in that order, before it is stored.
 */
#include "server/score_service.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "game/friends_scores_format.h"
#include "game/score_upload_format.h"
#include "levels/defs/level_rules.h"
#include "levels/defs/level_table.h"
#include "runtime/http/percent_encoding.h"
#include "server/address_group.h"

namespace scores {

namespace {

// The size is compared first because the subtraction would wrap around for a string shorter than
// the tail. Matching only the end lets the service sit below any path prefix.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

HttpResponseOut bad(int status, const std::string& why) {
    return {status, "text/plain; charset=utf-8", why + "\n"};
}

// For " ab " the first kept position is 1 and the last is 2, so two characters are taken from 1. A
// blank string gives an empty one.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

std::int64_t mostPointsAPlayerCanHold() {
    return kalvorin::mostTotalPoints(kalvorin::LevelTable::instance().rows());
}

// Builds the longest list the limits allow and measures it as sent, so separators count at their
// percent-encoded length. The extra 1 is the '=' between name and value.
std::size_t largestFriendsRequestBytes() {
    const std::string longestId(kLongestFriendIdDigits, '9');
    std::string ids = longestId;
    for (std::size_t i = 1; i < kMostFriendIds; ++i) ids += friendsScores::kIdSeparator + longestId;
    return rt::percentEncode(friendsScores::kIds).size() + 1 + rt::percentEncode(ids).size();
}

// The later members read limits_, not the parameter, which has been moved from by then. The
// proxy's address is put in canonical form once, ready to compare with each peer's.
ScoreService::ScoreService(ScoreStore& store, TokenVerifier& verifier, std::string pictureBase,
                           ServiceLimits limits)
    : store_(store),
      verifier_(verifier),
      pictureBase_(std::move(pictureBase)),
      limits_(std::move(limits)),
      confirmed_(limits_.tokenMemory),
      perId_(limits_.uploadsPerIdPerMinute),
      perAddress_(limits_.uploadsPerAddressPerMinute),
      trustedProxy_(canonicalAddress(limits_.trustedProxy)) {}

std::variant<HttpResponseOut, ScoreService::Parsed> ScoreService::parse(
    const HttpRequestIn& request) const {
    const bool isUpload = endsWith(request.path, scoreUpload::kPath);
    const bool isFriends = endsWith(request.path, friendsScores::kPath);
    if (!isUpload && !isFriends) return bad(404, "unknown request");
    if (request.method != "POST") return bad(405, "POST only");
    auto type = request.headers.find("content-type");
    // 33 is the length of the media type, so only the start is compared and a parameter such as ";
    // charset=utf-8" may follow.
    if (type == request.headers.end() ||
        type->second.compare(0, 33, "application/x-www-form-urlencoded") != 0)
        return bad(415, "fields are sent as application/x-www-form-urlencoded");
    auto fields = decodeForm(request.body);
    if (!fields) return bad(400, "malformed form");
    for (const auto& [name, value] : *fields) {
        const size_t limit =
            name == scoreUpload::kToken ? limits_.maxTokenBytes : limits_.maxFieldBytes;
        // The id list is exempt because it holds many values; friendIds limits each id and their
        // number instead.
        if (name != friendsScores::kIds && value.size() > limit)
            return bad(400, "field too long: " + name);
        if (!isPlainUtf8(name) || !isPlainUtf8(value))
            return bad(400, "field is not UTF-8 text: " + (isPlainUtf8(name) ? name : "?"));
    }
    return Parsed{isUpload, std::move(*fields)};
}

HttpResponseOut ScoreService::handle(const HttpRequestIn& request) {
    if (endsWith(request.path, "/health"))
        return request.method == "GET" ? health() : bad(405, "GET only");
    auto parsed = parse(request);
    if (auto* refusal = std::get_if<HttpResponseOut>(&parsed)) return std::move(*refusal);
    const Parsed& p = std::get<Parsed>(parsed);
    return p.upload ? upload(p.fields, clientAddress(request)) : friends(p.fields);
}

// False means the request was not taken and reply is untouched; true means reply has been called
// or is left to a callback. The callbacks hold copies of what they need from the request, since
// they can run after this returns, but they also hold `this`, so the service must outlive them.
bool ScoreService::answerLater(const HttpRequestIn& request, const HttpServer::Reply& reply,
                               const HttpServer::Offload& offload) {
    if (!async_ || endsWith(request.path, "/health")) return false;
    // What is refused before anything is asked is answered at once.
    auto refused = [&](auto& outcome) {
        auto* refusal = std::get_if<HttpResponseOut>(&outcome);
        if (refusal) reply(std::move(*refusal));
        return refusal != nullptr;
    };
    auto parsed = parse(request);
    if (refused(parsed)) return true;
    Parsed& p = std::get<Parsed>(parsed);
    if (!p.upload) {
        auto ids = friendIds(p.fields);
        if (refused(ids)) return true;
        async_->friends(std::move(std::get<std::vector<std::string>>(ids)),
                        [this, reply](std::vector<Player> rows, const std::string& error) {
                            reply(error.empty() ? friendsAnswer(rows) : unavailable("read", error));
                        });
        return true;
    }
    auto player = uploadedPlayer(p.fields, clientAddress(request));
    if (refused(player)) return true;
    // Copied before the next statement moves the player into the lambda; afterwards the id here
    // would be gone.
    const std::string id = std::get<Player>(player).id, token = tokenOf(p.fields);
    // Runs at once for a remembered token, otherwise on the thread that offload picks, after the
    // check. The id's turn is therefore taken only when the verdict is known.
    auto store = [this, reply, player = std::get<Player>(std::move(player))](Verdict verdict) {
        if (auto refusal = refusalFor(verdict, player.id)) return reply(std::move(*refusal));
        async_->upload(player, [reply](const std::string& error) {
            reply(error.empty() ? HttpResponseOut{200, "application/xml; charset=utf-8",
                                                  scoreUpload::acknowledgement()}
                                : unavailable("stored", error));
        });
    };
    // A token confirmed a moment ago is believed here; any other is asked of the network, which
    // makes a thread wait.
    if (!token.empty() && confirmed_.confirmed(id, token, ConfirmedTokens::Clock::now()))
        store(Verdict::Confirmed);
    else
        offload([this, store, id, token] { store(check(id, token)); });
    return true;
}

// Uploads waiting for a token check read async_ again when they go on, so the pointer must stay
// valid until requests have ended. With null, answerLater takes nothing.
void ScoreService::serveWith(AsyncScores* scores) {
    async_ = scores;
}

// Uploads are never quick, since their token check can wait on the network. With a store whose
// reads wait, such as the PostgreSQL one, no request is.
bool ScoreService::quick(const HttpRequestIn& request) const {
    return !endsWith(request.path, scoreUpload::kPath) && !store_.readsWait();
}

std::string ScoreService::clientAddress(const HttpRequestIn& request) const {
    // Compared as addresses, not as text: behind a server listening on [::] an IPv4 proxy's
    // connections come from ::ffff:127.0.0.1.
    if (!trustedProxy_.empty() && canonicalAddress(request.peer) == trustedProxy_) {
        if (auto it = request.headers.find("x-forwarded-for"); it != request.headers.end()) {
            // The last entry is the one the trusted proxy itself appended; earlier ones are
            // whatever the client sent. "a, b" gives "b", and without a comma rfind's npos plus 1
            // wraps to 0, which takes the whole header.
            const std::string last = trimmed(it->second.substr(it->second.rfind(',') + 1));
            if (!last.empty()) return last;
        }
    }
    return request.peer;
}

Verdict ScoreService::check(const std::string& id, const std::string& token) {
    const auto now = ConfirmedTokens::Clock::now();
    // Also looked up here because another request may have confirmed the pair since answerLater
    // looked, and because upload has no lookup of its own.
    if (!token.empty() && confirmed_.confirmed(id, token, now)) return Verdict::Confirmed;
    // fetch_add gives the count before this call: with a limit of 8, the ninth check sees 8 and is
    // turned away. Adding before comparing keeps two threads from both taking the last place.
    if (checksUnderWay_.fetch_add(1) >= limits_.maxConcurrentChecks) {
        checksUnderWay_.fetch_sub(1);
        return Verdict::Unavailable;
    }
    const Verdict verdict = verifier_.verify(id, token);
    checksUnderWay_.fetch_sub(1);
    // Other verdicts are not remembered, so a token refused or left unchecked is asked about again
    // next time.
    if (verdict == Verdict::Confirmed) confirmed_.remember(id, token, now);
    return verdict;
}

// A missing token becomes an empty one, which skips the memory of confirmed tokens and goes to the
// verifier.
std::string ScoreService::tokenOf(const Fields& fields) {
    auto it = fields.find(scoreUpload::kToken);
    return it == fields.end() ? std::string() : it->second;
}

// The address's turn is taken last, so a malformed upload costs none. Because a success spends a
// turn, call this once per upload.
std::variant<HttpResponseOut, Player> ScoreService::uploadedPlayer(const Fields& fields,
                                                                   const std::string& address) {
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
    // Leading zeros don't count: "0007" has its first other digit at 3, which leaves 1 digit, and
    // "000" is a valid zero. Eighteen digits always fit in 64 signed bits, while nineteen may not,
    // so stoll below cannot overflow.
    const auto digits = points.find_first_not_of('0');
    if (digits != std::string::npos && points.size() - digits > 18) return bad(422, tooMany);
    p.points = std::stoll(points);
    if (p.points > limits_.maxPoints) return bad(422, tooMany);
    // Counted per address group: every address of one IPv6 /64 shares the turns.
    if (!perAddress_.take(addressGroup(address), RateLimiter::Clock::now()))
        return bad(429, "too many uploads from this address; try again later");
    return p;
}

// Takes a turn for the id only once the token is confirmed, so uploads with a wrong token cannot
// use up a player's turns. An empty result means the upload may be stored, with its turn already
// spent.
std::optional<HttpResponseOut> ScoreService::refusalFor(Verdict verdict, const std::string& id) {
    switch (verdict) {
        case Verdict::Confirmed:
            break;
        case Verdict::Refused:
            return bad(403, "the token does not belong to fbId");
        case Verdict::Unavailable:
            return bad(503, "the token cannot be checked now");
    }
    if (!perId_.take(id, RateLimiter::Clock::now()))
        return bad(429, "too many uploads for this id; try again later");
    return std::nullopt;
}

// The detailed reason goes to the log only; the client gets a general sentence, which `what`
// ("stored" or "read") completes.
HttpResponseOut ScoreService::unavailable(const char* what, const std::string& why) {
    std::cerr << "kalvorin-score-server: " << why << std::endl;
    return bad(503, std::string("the scores cannot be ") + what + " now");
}

HttpResponseOut ScoreService::upload(const Fields& fields, const std::string& address) {
    auto player = uploadedPlayer(fields, address);
    if (auto* refusal = std::get_if<HttpResponseOut>(&player)) return std::move(*refusal);
    const Player& p = std::get<Player>(player);
    // Asked outside any lock: checks run side by side, each within the verifier's time limits.
    if (auto refusal = refusalFor(check(p.id, tokenOf(fields)), p.id)) return std::move(*refusal);
    try {
        store_.upload(p);
    } catch (const StoreUnavailable& e) {
        return unavailable("stored", e.what());
    }
    return {200, "application/xml; charset=utf-8", scoreUpload::acknowledgement()};
}

// A missing field gives an empty list, not a refusal. Empty pieces are skipped and repeated ids
// are kept.
std::variant<HttpResponseOut, std::vector<std::string>> ScoreService::friendIds(
    const Fields& fields) const {
    std::vector<std::string> ids;
    if (auto it = fields.find(friendsScores::kIds); it != fields.end()) {
        const std::string& list = it->second;
        size_t start = 0;
        // For "12", a separator and "34", size 5, the pieces start at 0 and 3; start then becomes
        // 6 and the loop ends. With <=, an empty list or a trailing separator gives one last empty
        // piece, which is dropped.
        while (start <= list.size()) {
            size_t end = list.find(friendsScores::kIdSeparator, start);
            if (end == std::string::npos) end = list.size();
            std::string id = list.substr(start, end - start);
            if (id.size() > limits_.maxFieldBytes) return bad(400, "an id is too long");
            if (!id.empty()) ids.push_back(std::move(id));
            // Checked inside the loop, so an overlong list is given up at the first id beyond the
            // limit.
            if (ids.size() > limits_.maxIds) return bad(400, "too many ids");
            start = end + 1;
        }
    }
    return ids;
}

HttpResponseOut ScoreService::friends(const Fields& fields) {
    auto ids = friendIds(fields);
    if (auto* refusal = std::get_if<HttpResponseOut>(&ids)) return std::move(*refusal);
    try {
        return friendsAnswer(store_.friends(std::get<std::vector<std::string>>(ids)));
    } catch (const StoreUnavailable& e) {
        return unavailable("read", e.what());
    }
}

HttpResponseOut ScoreService::friendsAnswer(const std::vector<Player>& rows) const {
    using namespace friendsScores;
    // Written into one text as it goes: a row of fifty friends would otherwise cost some five
    // hundred short-lived strings.
    std::string xml;
    // Only an estimate to spare reallocations; a longer answer still grows as needed.
    xml.reserve(160 + rows.size() * (pictureBase_.size() + 128));
    const auto open = [&](const char* name) { xml.append("<").append(name).append(">"); };
    const auto close = [&](const char* name) { xml.append("</").append(name).append(">"); };
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    open(kAnswerRoot);
    open(kRowCount);
    // Counts the players found, which can be fewer than the ids asked for.
    xml += std::to_string(rows.size());
    close(kRowCount);
    for (const Player& p : rows) {
        open(kRow);
        open(kUsername);
        // Names come from uploads and may hold characters such as '<' or '&' that would break the
        // XML.
        appendXmlEscaped(xml, p.username);
        close(kUsername);
        // The id, percent-encoded, is plain ASCII with nothing to escape.
        open(kPicture);
        appendXmlEscaped(xml, pictureBase_);
        rt::appendPercentEncoded(xml, p.id);
        xml += "/picture";
        close(kPicture);
        open(kPoints);
        xml += std::to_string(p.points);
        close(kPoints);
        close(kRow);
    }
    close(kAnswerRoot);
    xml += '\n';
    return {200, "application/xml; charset=utf-8", std::move(xml)};
}

// Asks the store itself, so this can wait as long as the store's own check does.
HttpResponseOut ScoreService::health() {
    if (!store_.healthy()) return bad(503, "the database does not answer");
    return {200, "text/plain; charset=utf-8", "ok\n"};
}

}  // namespace scores

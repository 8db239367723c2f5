#include "server/score_service.h"

#include <algorithm>
#include <cctype>

namespace scores {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%') {
            if (i + 2 >= s.size()) return std::nullopt;
            const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

HttpResponseOut bad(int status, const std::string& why) {
    return {status, "text/plain; charset=utf-8", why + "\n"};
}

}  // namespace

std::optional<std::map<std::string, std::string>> decodeForm(const std::string& body) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            auto name = unescape(pair.substr(0, eq));
            auto value = unescape(eq == std::string::npos ? "" : pair.substr(eq + 1));
            if (!name || !value) return std::nullopt;
            fields[*name] = *value;
        }
        start = end + 1;
    }
    return fields;
}

std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if ((c < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || c == 0x7F)
                    out += '?';
                else
                    out += ch;
        }
    }
    return out;
}

std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

ScoreService::ScoreService(ScoreStore& store, TokenVerifier& verifier, std::string pictureBase,
                           ServiceLimits limits)
    : store_(store), verifier_(verifier), pictureBase_(std::move(pictureBase)), limits_(limits) {}

HttpResponseOut ScoreService::handle(const HttpRequestIn& request) {
    const bool isUpload = endsWith(request.path, "/upload");
    const bool isFriends = endsWith(request.path, "/friends");
    if (!isUpload && !isFriends) return bad(404, "unknown request");
    if (request.method != "POST") return bad(405, "POST only");
    auto type = request.headers.find("content-type");
    if (type == request.headers.end() ||
        type->second.compare(0, 33, "application/x-www-form-urlencoded") != 0)
        return bad(415, "fields are sent as application/x-www-form-urlencoded");
    auto fields = decodeForm(request.body);
    if (!fields) return bad(400, "malformed form");
    for (const auto& [name, value] : *fields) {
        const size_t limit = name == "fbToken" ? limits_.maxTokenBytes : limits_.maxFieldBytes;
        if (name != "fbFacebookIds" && value.size() > limit)
            return bad(400, "field too long: " + name);
    }
    return isUpload ? upload(*fields) : friends(*fields);
}

HttpResponseOut ScoreService::upload(const std::map<std::string, std::string>& fields) {
    auto get = [&](const char* name) {
        auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
    };
    Player p{get("fbId"), get("fbUsername"), get("fbEmail"), get("fbLocation"), get("fbGender"), 0};
    if (p.id.empty()) return bad(400, "fbId is missing");
    const std::string points = get("fbPoints");
    if (points.empty() || points.size() > 13 ||
        !std::all_of(points.begin(), points.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return bad(400, "fbPoints is not a whole number");
    p.points = std::stoll(points);
    if (p.points > limits_.maxPoints) return bad(400, "fbPoints is out of range");
    // Asked without the store's lock, so that a slow verifier holds up no one else's request.
    switch (verifier_.verify(p.id, get("fbToken"))) {
        case Verdict::Confirmed:
            break;
        case Verdict::Refused:
            return bad(403, "the token does not belong to fbId");
        case Verdict::Unavailable:
            return bad(503, "the token cannot be checked now");
    }
    std::lock_guard lock(mutex_);
    store_.upload(p);
    return {200, "application/xml; charset=utf-8",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<upload><ok>1</ok></upload>\n"};
}

HttpResponseOut ScoreService::friends(const std::map<std::string, std::string>& fields) {
    std::vector<std::string> ids;
    if (auto it = fields.find("fbFacebookIds"); it != fields.end()) {
        const std::string& list = it->second;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            std::string id = list.substr(start, end - start);
            if (id.size() > limits_.maxFieldBytes) return bad(400, "an id is too long");
            if (!id.empty()) ids.push_back(std::move(id));
            if (ids.size() > limits_.maxIds) return bad(400, "too many ids");
            start = end + 1;
        }
    }
    std::vector<Player> rows;
    {
        std::lock_guard lock(mutex_);
        rows = store_.friends(ids);
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<friends><nrRows>" +
                      std::to_string(rows.size()) + "</nrRows>";
    for (const Player& p : rows) {
        xml += "<fbuser><username>" + xmlEscape(p.username) + "</username><picture>" +
               xmlEscape(pictureBase_ + percentEncode(p.id) + "/picture") + "</picture><points>" +
               std::to_string(p.points) + "</points></fbuser>";
    }
    xml += "</friends>\n";
    return {200, "application/xml; charset=utf-8", xml};
}

}  // namespace scores

#include "server/postgres_address.h"

#include <algorithm>
#include <cctype>

namespace scores {

namespace {

bool isUri(std::string_view url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// As libpq reads a part of a URI: each %XX one byte. A malformed one is left as written (libpq
// refuses the address, quoting the part as written).
std::string percentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Where a password is written in the address, and how libpq reads it there.
struct Written {
    std::size_t begin, end;
    std::string read;
    std::vector<std::string> alsoQuoted{};  // other texts of it that a message may quote
};

// libpq's URI: scheme://[user[:password]@][netloc][/dbname][?key=value&...]. The user part ends
// at the first '@' before any '/', the user at its first ':'; a password may hold any other
// character, '?' and ':' among them.
void passwordsOfUri(const std::string& url, std::vector<Written>& out) {
    const std::size_t start = url.find("://") + 3;
    const std::size_t userEnd = url.find_first_of("@/", start);
    const std::size_t colon = url.find(':', start);
    std::size_t rest = start;
    if (userEnd != std::string::npos && url[userEnd] == '@') {
        if (colon < userEnd)
            out.push_back(
                {colon + 1, userEnd, percentDecoded(url.substr(colon + 1, userEnd - colon - 1))});
        rest = userEnd + 1;
    }
    // An '@' or '/' that the operator left unencoded in a password makes libpq read the address
    // otherwise (the password cut at its first '@', or none at all and "user:pass..." taken for a
    // host and port), and quote what it took for a host or a port. What would have been the
    // password, from the user's ':' to the last '@' before the query, is hidden as well, whole
    // and in the pieces libpq may quote.
    const std::size_t lastAt = url.rfind('@', url.find('?', start));
    if (lastAt != std::string::npos && lastAt >= start && colon < lastAt &&
        (out.empty() || lastAt > out.back().end)) {
        const std::string written = url.substr(colon + 1, lastAt - colon - 1);
        Written guess{colon + 1, lastAt, percentDecoded(written)};
        if (!out.empty()) guess.alsoQuoted.push_back(out.back().read), out.pop_back();
        for (std::size_t piece = 0; piece <= written.size();) {
            const std::size_t cut = std::min(written.find_first_of("@/", piece), written.size());
            guess.alsoQuoted.push_back(written.substr(piece, cut - piece));
            piece = cut + 1;
        }
        out.push_back(std::move(guess));
        rest = lastAt + 1;
    }
    const std::size_t query = url.find('?', rest);
    if (query == std::string::npos) return;
    for (std::size_t at = query + 1; at <= url.size();) {
        std::size_t end = url.find('&', at);
        if (end == std::string::npos) end = url.size();
        const std::size_t equals = url.find('=', at);
        // libpq decodes the keyword too: pass%77ord is password.
        if (equals < end && percentDecoded(url.substr(at, equals - at)) == "password")
            out.push_back(
                {equals + 1, end, percentDecoded(url.substr(equals + 1, end - equals - 1))});
        at = end + 1;
    }
}

// libpq's key=value string: words separated by spaces, each value bare or in single quotes, a
// backslash escaping the next character in either.
void passwordsOfKeywords(const std::string& url, std::vector<Written>& out) {
    std::size_t i = 0;
    const std::size_t n = url.size();
    while (i < n) {
        while (i < n && isSpace(url[i])) ++i;
        const std::size_t key = i;
        while (i < n && url[i] != '=' && !isSpace(url[i])) ++i;
        const std::string keyword = url.substr(key, i - key);
        while (i < n && isSpace(url[i])) ++i;
        if (i >= n || url[i] != '=') return;  // libpq refuses it, quoting only the keyword
        ++i;
        while (i < n && isSpace(url[i])) ++i;
        const bool quoted = i < n && url[i] == '\'';
        if (quoted) ++i;
        const std::size_t begin = i;
        std::string read;
        while (i < n && (quoted ? url[i] != '\'' : !isSpace(url[i]))) {
            if (url[i] == '\\' && i + 1 < n) ++i;
            read += url[i++];
        }
        if (keyword == "password") out.push_back({begin, i, read});
        if (quoted && i < n) ++i;
    }
}

std::vector<Written> passwordsWritten(const std::string& url) {
    std::vector<Written> out;
    if (isUri(url))
        passwordsOfUri(url, out);
    else
        passwordsOfKeywords(url, out);
    return out;
}

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    if (what.empty()) return;
    for (std::size_t at = s.find(what); at != std::string::npos;
         at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

}  // namespace

std::string withoutPassword(const std::string& url) {
    std::string shown = url;
    const std::vector<Written> written = passwordsWritten(url);
    // From the last, so that the places before stay where they were.
    for (auto w = written.rbegin(); w != written.rend(); ++w)
        shown.replace(w->begin, w->end - w->begin, "***");
    return shown;
}

std::vector<std::string> passwordsIn(const std::string& url) {
    std::vector<std::string> forms;
    for (const Written& w : passwordsWritten(url)) {
        std::vector<std::string> quoted = {url.substr(w.begin, w.end - w.begin), w.read};
        quoted.insert(quoted.end(), w.alsoQuoted.begin(), w.alsoQuoted.end());
        for (std::string& form : quoted)
            if (!form.empty() && std::find(forms.begin(), forms.end(), form) == forms.end())
                forms.push_back(std::move(form));
    }
    return forms;
}

std::string databaseMessage(std::string_view text, const std::string& url) {
    std::string s(text);
    std::vector<std::string> passwords = passwordsIn(url);
    if (!passwords.empty()) {
        replaceAll(s, url, withoutPassword(url));
        // The longest first: a password that holds another is hidden whole.
        std::sort(passwords.begin(), passwords.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        for (const std::string& p : passwords) replaceAll(s, p, "***");
    }
    std::string line;
    for (char c : s) {
        if (isSpace(c) || static_cast<unsigned char>(c) < 0x20) {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line.empty() ? "no reason given" : line;
}

}  // namespace scores

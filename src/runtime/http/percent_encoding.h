#pragma once
// Percent-encoding for one part of a web address or a form field, shared by the game's HTTP client,
// its share addresses and the score server: one rule, so what one side writes the other reads.

#include <string>
#include <string_view>

namespace rt {

// Every byte but the unreserved ones (letters, digits, "-._~") and those in `keep` as %XX, so
// that "&", "#", "?", "+", spaces and UTF-8 sequences survive any query parser.
// Written at the end of `out`, for those who build a longer text.
inline void appendPercentEncoded(std::string& out, std::string_view text,
                                 std::string_view keep = {}) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved || (c != 0 && keep.find(char(c)) != std::string_view::npos)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

inline std::string percentEncode(std::string_view text, std::string_view keep = {}) {
    std::string out;
    out.reserve(text.size());
    appendPercentEncoded(out, text, keep);
    return out;
}

}  // namespace rt

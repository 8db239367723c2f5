/*
 * Turns form bodies into fields and makes stored bytes fit for XML. Form decoding works on bytes
 * and does not check them as UTF-8: "%FF" comes through as that one byte. The XML escaper and the
 * plain-text check both walk their input with utf8Sequence, whose result of 0 marks a malformed
 * sequence, so they agree on what is well formed. The one replaces such bytes, the other refuses
 * the whole text.
 */
#include "server/text_forms.h"

#include <cctype>
#include <cstdint>

namespace scores {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%') {
            // Both digits must lie inside the text: for "a%2", i is 1 and the size 3, so 3 >= 3
            // refuses it before s[i + 2] is read.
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

// The length of the UTF-8 sequence that starts at `at` and its code point, or 0 when the bytes
// there are not one.
size_t utf8Sequence(std::string_view s, size_t at, std::uint32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length;
    // The smallest code point that needs this length. The bytes C0 AF decode to 0x2F, below 0x80,
    // and are refused as overlong.
    std::uint32_t min;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > s.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::optional<std::map<std::string, std::string>> decodeForm(const std::string& body) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    // An empty body still makes one pass, with an empty pair that is skipped; start then becomes 1
    // and the loop ends.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string_view pair = std::string_view(body).substr(start, end - start);
        if (!pair.empty()) {
            // The pair is split before it is unescaped, so that "%3D" or "%26" stays part of a
            // name or value. Without '=' the whole pair is the name and the value is empty.
            const auto eq = pair.find('=');
            auto name = unescape(pair.substr(0, eq));
            auto value = unescape(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
            if (!name || !value) return std::nullopt;
            // A repeated name keeps its last value.
            fields[*name] = *value;
        }
        start = end + 1;
    }
    return fields;
}

void appendXmlEscaped(std::string& out, std::string_view s) {
    size_t plain = 0;  // where the run of bytes that are copied as they are began
    const auto copyRun = [&](size_t end) { out.append(s, plain, end - plain); };
    for (size_t i = 0; i < s.size();) {
        std::uint32_t c = 0;
        const size_t n = utf8Sequence(s, i, c);
        const char* replacement = nullptr;
        if (n == 0) {
            replacement = "?";
        } else {
            switch (c) {
                case '&':
                    replacement = "&amp;";
                    break;
                case '<':
                    replacement = "&lt;";
                    break;
                case '>':
                    replacement = "&gt;";
                    break;
                case '"':
                    replacement = "&quot;";
                    break;
                case '\'':
                    replacement = "&apos;";
                    break;
                default:
                    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F ||
                        c == 0xFFFE || c == 0xFFFF)
                        replacement = "?";
            }
        }
        // A malformed sequence is passed one byte at a time, so that reading resumes at the very
        // next byte: 61 FF 62 becomes "a?b".
        const size_t length = n == 0 ? 1 : n;
        if (replacement) {
            copyRun(i);
            out += replacement;
            plain = i + length;
        }
        i += length;
    }
    // Copies what follows the last replacement, or the whole text when there was none.
    copyRun(s.size());
}

std::string xmlEscape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    appendXmlEscaped(out, s);
    return out;
}

// An empty text passes.
bool isPlainUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        std::uint32_t c = 0;
        const size_t n = utf8Sequence(s, i, c);
        if (n == 0 || c < 0x20 || c == 0x7F) return false;
        i += n;
    }
    return true;
}

}  // namespace scores

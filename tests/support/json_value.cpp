/*
 * Reads JSON text by recursive descent into a tree of variants, which the accessors then query.
 * One cursor moves forward through the text, and value() picks the kind of value from the next
 * character, calling itself for nested elements. Syntax errors throw, so no partial tree is
 * returned.
 */
#include "support/json_value.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace {
struct Parser {
    // Held by reference, so the text must outlive the parser.
    const std::string& s;
    size_t i = 0;
    void ws() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    [[noreturn]] void fail(const char* what) {
        throw std::runtime_error(std::string("json: ") + what + " at " + std::to_string(i) +
                                 " in " + s);
    }
    // Moves the cursor past whitespace, so callers can step over the returned character with a
    // plain ++i. The end of the text reads as '\0'.
    char peek() {
        ws();
        return i < s.size() ? s[i] : '\0';
    }
    void expect(char c) {
        if (peek() != c) fail("unexpected character");
        ++i;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\') {
                ++i;
                if (i >= s.size()) fail("bad escape");
                const char e = s[i++];
                switch (e) {
                    case 'n':
                        out += '\n';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 'u':
                        out += char(std::strtol(s.substr(i, 4).c_str(), nullptr, 16));
                        i += 4;
                        break;
                    // Covers the quote, backslash and slash, which stand for themselves.
                    default:
                        out += e;
                }
            } else {
                out += s[i++];
            }
        }
        // The loop also stops at the end of the text; an unterminated string fails here.
        expect('"');
        return out;
    }
    Json value() {
        Json j;
        const char c = peek();
        if (c == '{') {
            ++i;
            Json::Object o;
            if (peek() == '}') {
                ++i;
            } else {
                for (;;) {
                    std::string k = string();
                    expect(':');
                    // A repeated key overwrites the earlier value, so the last one wins.
                    o[k] = value();
                    if (peek() == ',') {
                        ++i;
                        continue;
                    }
                    expect('}');
                    break;
                }
            }
            j.v = std::move(o);
        } else if (c == '[') {
            ++i;
            Json::Array a;
            // The empty array is handled apart because the loop demands a value each time round;
            // for the same reason [1,] fails with "bad value".
            if (peek() == ']') {
                ++i;
            } else {
                for (;;) {
                    a.push_back(value());
                    if (peek() == ',') {
                        ++i;
                        continue;
                    }
                    expect(']');
                    break;
                }
            }
            j.v = std::move(a);
        } else if (c == '"') {
            j.v = string();
        } else if (s.compare(i, 4, "true") == 0) {
            i += 4;
            j.v = true;
        } else if (s.compare(i, 5, "false") == 0) {
            i += 5;
            j.v = false;
        } else if (s.compare(i, 4, "null") == 0) {
            i += 4;
            j.v = nullptr;
        } else {
            char* end = nullptr;
            // Numbers are the last resort, so empty text or an unknown word ends here too, with
            // nothing consumed. For "[12.5]" the number starts at i = 1 and end points at the
            // bracket, making i = 5.
            const double d = std::strtod(s.c_str() + i, &end);
            if (end == s.c_str() + i) fail("bad value");
            i = size_t(end - s.c_str());
            j.v = d;
        }
        return j;
    }
};
}  // namespace

Json Json::parse(const std::string& text) {
    Parser p{text};
    Json j = p.value();
    // Trailing whitespace is accepted, but "1 2" throws with position 2.
    if (p.peek() != '\0') p.fail("trailing text");
    return j;
}

// False for anything that is not an object, where operator[] would throw.
bool Json::has(const std::string& key) const {
    const auto* o = std::get_if<Object>(&v);
    return o && o->count(key);
}

const Json& Json::operator[](const std::string& key) const {
    // On a value that is not an object this throws std::bad_variant_access, not the runtime_error
    // of a missing key.
    const auto& o = obj();
    auto it = o.find(key);
    if (it == o.end()) throw std::runtime_error("json: no key " + key);
    return it->second;
}

const Json& Json::operator[](size_t i) const {
    // at() throws std::out_of_range past the end.
    return arr().at(i);
}

size_t Json::size() const {
    if (auto* a = std::get_if<Array>(&v)) return a->size();
    if (auto* o = std::get_if<Object>(&v)) return o->size();
    return 0;
}

#pragma once
// The text forms the score service reads and writes: form bodies, XML character data, URL parts,
// and the check that a player's text is UTF-8 that can be stored and shown.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace scores {

// Form decoding: "a=1&b=x+y%21" → {a: "1", b: "x y!"}; nothing on a bad escape.
std::optional<std::map<std::string, std::string>> decodeForm(const std::string& body);

// Text made safe for XML character data: & < > " ' escaped; control characters that XML 1.0
// cannot hold, bytes that are not UTF-8 and the non-characters U+FFFE and U+FFFF replaced by '?',
// so that the document is well-formed whatever was stored.
std::string xmlEscape(const std::string& text);
// The same, written at the end of `out`.
void appendXmlEscaped(std::string& out, std::string_view text);

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF) without control
// characters (U+0000 to U+001F and U+007F): what a name, an e-mail or an id may hold.
bool isPlainUtf8(std::string_view text);

}  // namespace scores

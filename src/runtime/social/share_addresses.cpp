/*
 * Builds the tweet and mailto: addresses from the caller's text, percent-encoding each part so
 * that it cannot break the address's syntax.
 */
#include "runtime/social/share_addresses.h"

namespace rt {

std::string tweetAddress(const std::string& intentAddress, const std::string& text) {
    return intentAddress + "?text=" + percentEncode(text);
}

std::string mailAddress(const std::vector<std::string>& recipients, const std::string& subject,
                        const std::string& body) {
    std::string out = "mailto:";
    for (size_t i = 0; i < recipients.size(); ++i) {
        if (i > 0) out += ',';
        out += percentEncode(recipients[i], "@");
    }
    std::string lines;
    for (size_t i = 0; i < body.size(); ++i) {
        // Skipping the '\r' of a pair leaves its '\n' to write the break once: "a\r\nb\rc" becomes
        // "a\r\nb\r\nc".
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        lines += body[i] == '\n' || body[i] == '\r' ? std::string("\r\n") : std::string(1, body[i]);
    }
    out += "?subject=" + percentEncode(subject) + "&body=" + percentEncode(lines);
    return out;
}

}  // namespace rt

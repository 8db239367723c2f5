#pragma once
// The addresses by which a desktop shares: the web intent of a tweet, and a mailto: address that
// the mail program opens as a new message (RFC 6068).

#include <string>
#include <string_view>
#include <vector>

#include "runtime/http/percent_encoding.h"

namespace rt {

inline constexpr const char* kTweetIntentAddress = "https://twitter.com/intent/tweet";

// intentAddress + "?text=" + the text.
std::string tweetAddress(const std::string& intentAddress, const std::string& text);

// mailto:a@x,b@y?subject=...&body=... . Line breaks of the body travel as %0D%0A, as the RFC
// asks, whether they were written as "\n" or "\r\n".
std::string mailAddress(const std::vector<std::string>& recipients, const std::string& subject,
                        const std::string& body);

}  // namespace rt

#pragma once
// What the game fetches and what its score server is told to fetch or hand out: an http:// or
// https:// address with a host after it, and no white space anywhere (a pasted line end or an
// unquoted second word). Header-only, for the game and the score server alike.

#include <string>

namespace rt {

inline bool isFetchableAddress(const std::string& url) {
    for (const std::string scheme : {"http://", "https://"})
        if (url.rfind(scheme, 0) == 0)
            return url.size() > scheme.size() && url[scheme.size()] != '/' &&
                   url.find_first_of(" \t\r\n") == std::string::npos;
    return false;
}

}  // namespace rt

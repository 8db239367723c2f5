/*
 * Decides which addresses may be opened and derives screen densities from the logical width.
 */
#include "runtime/device.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace rt {

bool isOpenableAddress(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const bool known = (lower.rfind("http://", 0) == 0 && url.size() > 7) ||
                       (lower.rfind("https://", 0) == 0 && url.size() > 8) ||
                       (lower.rfind("mailto:", 0) == 0);
    return known && std::none_of(url.begin(), url.end(),
                                 [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

// This base version starts no browser: it only records an accepted address.
bool Device::openUrl(const std::string& url) {
    if (!isOpenableAddress(url)) return false;
    lastOpenedUrl = url;
    openedUrls_.push_back(url);
    return true;
}

double screenDpiFor(int screenWidth) {
    return 160.0 * screenWidth / 480.0;
}

int densityClassFor(int screenWidth) {
    static const int classes[] = {120, 160, 240, 320, 480, 640};
    const double want = 160.0 * screenWidth / 480.0;
    int best = classes[0];
    for (int c : classes)
        if (std::abs(c - want) < std::abs(best - want)) best = c;
    // On a tie the lower class stays: width 600 wants 200, equally far from 160 and 240, and gets
    // 160.
    return best;
}

}  // namespace rt

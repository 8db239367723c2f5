#include "runtime/device.h"

#include <cmath>
#include <cstdlib>

namespace rt {

bool Device::openUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    lastOpenedUrl = url;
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
    return best;
}

}  // namespace rt

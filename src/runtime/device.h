#pragma once
// Device services: keeping the screen awake, the browser, quitting, the busy cursor, densities.

#include <string>
#include <utility>
#include <vector>

namespace rt {

class Device {
  public:
    virtual ~Device() = default;
    virtual void keepAwake() { awake_ = true; }
    bool keptAwake() const { return awake_; }
    // Opens a web address in the user's browser, or a mailto: address in the mail program, never
    // through a shell. Other schemes, and addresses with spaces or control characters, are refused.
    virtual bool openUrl(const std::string& url);
    virtual void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    void setBusy(bool b) { busy_ = b; }
    bool busy() const { return busy_; }

    // The density class the UI framework gives the device (120 ... 640).
    int runtimeDpi = 160;
    // The density the application is laid out for.
    int applicationDpi = 160;
    // The physical DPI of the (virtual) phone's screen.
    double screenDpi = 160;

    // The last address given to openUrl, and every one since the last takeOpenedUrls() (tests and
    // the headless runner read them).
    std::string lastOpenedUrl;
    std::vector<std::string> takeOpenedUrls() { return std::exchange(openedUrls_, {}); }

  private:
    bool awake_ = false;
    bool quitRequested_ = false;
    bool busy_ = false;
    std::vector<std::string> openedUrls_;
};

// Whether openUrl may hand the address on: http://, https:// or mailto:, in any letter case, with
// no byte that a command line could split it at or take for another argument.
bool isOpenableAddress(const std::string& url);

// The density class nearest to 160 * width / 480.
int densityClassFor(int screenWidth);
// The screen DPI of a phone whose logical screen is this wide: 160 * width / 480, the same
// measure the density class is taken from.
double screenDpiFor(int screenWidth);

}  // namespace rt

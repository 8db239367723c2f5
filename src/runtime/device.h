#pragma once
// Device services: keeping the screen awake, the browser, quitting, the busy cursor, densities.

#include <string>

namespace rt {

class Device {
  public:
    virtual ~Device() = default;
    virtual void keepAwake() { awake_ = true; }
    bool keptAwake() const { return awake_; }
    // Opens a web address in the user's browser, never through a shell. Only http(s) addresses.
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

    // The last address given to openUrl (tests and the headless runner read it).
    std::string lastOpenedUrl;

  private:
    bool awake_ = false;
    bool quitRequested_ = false;
    bool busy_ = false;
};

// The density class nearest to 160 * width / 480.
int densityClassFor(int screenWidth);
// The screen DPI of a phone whose logical screen is this wide: 160 * width / 480, the same
// measure the density class is taken from.
double screenDpiFor(int screenWidth);

}  // namespace rt

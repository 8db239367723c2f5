#pragma once
// What every view is given: the runtime's services. The application owns them all; they outlive
// every view.

#include "runtime/events.h"

namespace rt {

class Clock;
class Stage;
class ViewStack;
class Store;
class SoundSystem;
class Device;
class Settings;
class Ads;
class Social;
class RatingPrompt;
class HttpClient;

struct Context {
    Clock* clock = nullptr;
    Stage* stage = nullptr;
    ViewStack* views = nullptr;
    Store* store = nullptr;
    SoundSystem* sound = nullptr;
    Device* device = nullptr;
    Settings* settings = nullptr;
    Ads* ads = nullptr;
    Social* social = nullptr;
    RatingPrompt* rating = nullptr;
    HttpClient* http = nullptr;

    // The application sent to the background and brought back. Delivered to every registered
    // handler, wherever its view stands on the stack.
    Signal<> appDeactivate;
    Signal<> appActivate;
};

}  // namespace rt

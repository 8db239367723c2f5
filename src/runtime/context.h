#pragma once
// What every view is given: the runtime's services. The application owns them all; they outlive
// every view.

#include <iosfwd>
#include <string>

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
    // Where lines for whoever runs the game go: an OperatorLog's stream, which puts the
    // program's name before each; none: the process's log (see operator_log.h).
    std::ostream* diagnostics = nullptr;

    // The application sent to the background and brought back. Delivered to every registered
    // handler, wherever its view stands on the stack.
    Signal<> appDeactivate;
    Signal<> appActivate;
};

// One line on the context's diagnostics, or the process's log where it has none. What failed and
// why, for the operator: never a token, a code or another secret.
void tellOperator(const Context& ctx, const std::string& line);

}  // namespace rt

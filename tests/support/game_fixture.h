#pragma once
// The whole game, headless on the virtual clock, for scenario-style tests: the same wiring as the
// executable, with an in-memory store (or one on a file), and the runner's commands at hand.

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Kalvorin.h"
#include "app/KalvorinSettings.h"
#include "app/command_line.h"
#include "runtime/ads.h"
#include "runtime/headless_runner.h"
#include "runtime/operator_log.h"
#include "runtime/platform.h"
#include "runtime/rating/rating_prompt.h"
#include "runtime/settings/settings.h"
#include "runtime/social.h"
#include "runtime/store/store.h"
#include "support/json_value.h"

struct GameOptions {
    rt::PlatformOptions platform = headlessDefaults();
    std::filesystem::path storeFile;  // empty: in memory
    rt::Social* social = nullptr;     // null: the component the settings choose, as main does
    std::string settingsText;         // settings lines read after the defaults
    std::string storeAppId = "org.kalvorin.game";
    bool launch = true;

    static rt::PlatformOptions headlessDefaults() {
        rt::PlatformOptions o;
        o.headless = true;
        o.seed = 1;
        return o;
    }
};

class Game {
  public:
    explicit Game(GameOptions options = {});
    ~Game();

    // Runs one runner command and returns its JSON answer.
    std::string cmd(const std::string& line) { return runner->execute(line); }
    // Runs a command and fails the test when it answers with an error.
    std::string ok(const std::string& line);
    void frames(int n) { platform->clock.runFrames(n); }
    void waitMs(double ms) { platform->clock.advanceMs(ms); }
    std::string topView() const;
    // The runner's answers as JSON.
    Json state() { return Json::parse(ok("state")); }
    Json storeJson() { return Json::parse(ok("store"))["store"]; }
    // Replays a runner script (a path relative to tests/, or absolute); every command must succeed.
    // Returns the answers in order.
    std::vector<std::string> replay(const std::string& script);
    size_t stackSize() const { return platform->views->length(); }

    GameOptions options;
    // What the game told the operator (its standard error), each line with the game's name as
    // the executable tells it. First, so that it outlives everything that tells it something.
    std::ostringstream diagnostics;
    rt::OperatorLog log{std::string(kProgramName), diagnostics};
    std::unique_ptr<rt::Store> store;
    std::unique_ptr<rt::Settings> settings;
    std::unique_ptr<rt::RatingPrompt> rating;
    std::unique_ptr<rt::Platform> platform;
    std::unique_ptr<rt::Ads> ads;
    std::unique_ptr<rt::Social> chosenSocial;  // when options.social is null
    std::unique_ptr<Kalvorin> app;
    std::unique_ptr<rt::HeadlessRunner> runner;
};

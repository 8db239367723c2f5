#pragma once
// The headless runner: the whole game on the virtual clock, driven by one command per line and
// answering each with one JSON object per line. It is the contract of the scenario tests.

#include <functional>
#include <iosfwd>
#include <string>

#include "runtime/json.h"
#include "runtime/platform.h"

namespace rt {

// The most one command takes, far beyond any scenario and far from where the numbers would wrap;
// a larger value is an error answer that names the limit.
inline constexpr long long kRunnerMaxFrames = 1'000'000;  // `frames N`: some 4.6 hours of play
inline constexpr double kRunnerMaxWaitMs = 3'600'000;     // `wait MS`: one hour
inline constexpr double kRunnerMaxCoordinate = 100'000;   // `tap X Y`, `pointer X Y`: px either way

struct RunnerHooks {
    // `store`: writes the stored keys and values into an open JSON object.
    std::function<void(JsonWriter&)> describeStore;
    // `level N`: opens the level screen of level N as the level grid would. Returns false for a
    // number the game does not have.
    std::function<bool(int)> openLevel;
};

class HeadlessRunner {
  public:
    HeadlessRunner(Platform& platform, RunnerHooks hooks);
    // Runs every command of `in`; returns the exit code (0, or 2 when any command failed). A
    // byte-order mark before the first command is skipped.
    int run(std::istream& in, std::ostream& out);
    // Runs one command line; returns its JSON answer (empty for blank or comment lines).
    std::string execute(const std::string& line);
    bool quitRequested() const { return quit_; }
    bool hadError() const { return hadError_; }

  private:
    std::string error(const std::string& message);
    std::string tapControl(const std::string& id);
    std::string tapPoint(Point p);
    std::string state();
    std::string social();
    std::string snapshot(const std::string& path);

    Platform& p_;
    RunnerHooks hooks_;
    bool quit_ = false;
    bool hadError_ = false;
};

}  // namespace rt

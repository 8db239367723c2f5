#pragma once
// Sound playback. Without an audio device (CI, servers) everything plays silently and still
// reports completion on time, so the game behaves the same.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/events.h"

namespace rt {

class Clock;

// One playing sound. Stopping it (or destroying it) silences it; `soundComplete` fires when it
// has played to its end without being stopped.
class SoundChannel {
  public:
    virtual ~SoundChannel() = default;
    virtual void stop() = 0;
    virtual bool playing() const = 0;
    const std::string& name() const { return name_; }
    Signal<> soundComplete;

  protected:
    explicit SoundChannel(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

struct SoundEvent {
    enum Kind { Started, Stopped } kind;
    std::string name;
};

class SoundSystem {
  public:
    virtual ~SoundSystem() = default;
    // Plays assets/sounds/<name> from the start, `loops` times in all (0 and 1: once).
    virtual std::unique_ptr<SoundChannel> play(const std::string& name, int loops = 0) = 0;
    // Stops every sound that plays, whoever started it.
    virtual void stopAll() = 0;

    // Takes over a playing channel whose owner goes away while its sound must still play to its
    // end (a win sound when the player leaves the level at once). It ends when it completes, with
    // stopAll() or with the sound system; channels that have ended are let go on the next call.
    void keepToEnd(std::unique_ptr<SoundChannel> channel) {
        std::erase_if(kept_, [](const auto& c) { return !c->playing(); });
        if (channel && channel->playing()) kept_.push_back(std::move(channel));
    }
    size_t keptChannels() const { return kept_.size(); }

    // What was started and stopped since the last call (the headless runner's `sounds`).
    std::vector<SoundEvent> takeLog() { return std::exchange(log_, {}); }
    void record(SoundEvent::Kind k, const std::string& name) { log_.push_back({k, name}); }

  private:
    std::vector<SoundEvent> log_;
    std::vector<std::unique_ptr<SoundChannel>> kept_;
};

// Sounds at least this long (one play) are music: streamed from their file, one at a time,
// rather than decoded whole into memory.
constexpr std::int64_t kStreamedSoundMs = 10000;

// SDL2_mixer when a device opens; otherwise a silent system timed by the clock.
std::unique_ptr<SoundSystem> makeSoundSystem(Clock& clock, bool wantDevice,
                                             std::int64_t streamedFromMs = kStreamedSoundMs);

}  // namespace rt

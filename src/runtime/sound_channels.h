#pragma once
// What every kind of sound channel shares: the Started/Stopped log and the list of playing
// channels that stopAll() silences. Channels may outlive their sound system (a view destroyed
// after it), so they hold the list weakly.

#include <memory>
#include <set>
#include <string>

#include "runtime/clock.h"
#include "runtime/sound.h"

namespace rt {

class LiveChannel;

struct ChannelRegistry {
    explicit ChannelRegistry(SoundSystem& s) : system(s) {}
    SoundSystem& system;
    std::set<LiveChannel*> live;
    void stopAll();
};

class LiveChannel : public SoundChannel {
  public:
    // Records Started.
    LiveChannel(std::string name, const std::shared_ptr<ChannelRegistry>& registry);
    ~LiveChannel() override;

    // Records Stopped and silences the sound; nothing once it has ended. Derived classes call it
    // from their destructors, as destroying a playing channel stops it.
    void stop() final;
    bool playing() const final { return playing_; }

  protected:
    // Silences the sound (called at most once).
    virtual void halt() = 0;
    // The sound played to its end: emits soundComplete.
    void finished();

  private:
    std::weak_ptr<ChannelRegistry> registry_;
    bool playing_ = true;
};

// A channel without audio that completes after `duration` on the clock (0: at the next advance).
std::unique_ptr<SoundChannel> makeSilentChannel(Clock& clock, std::string name, Ticks duration,
                                                const std::shared_ptr<ChannelRegistry>& registry);

// The sound system without an audio device: every sound is a silent channel of its real length.
std::unique_ptr<SoundSystem> makeSilentSoundSystem(Clock& clock);

// The length of the sound file at `path` played `loops` times in all (at least once); 0, and a
// line on stderr once per file, when it cannot be read.
Ticks soundLength(const std::string& name, const std::string& path, int loops);

}  // namespace rt

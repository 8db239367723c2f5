/*
 * Tracks the channels that are playing and lets each one end only once. A channel enters the
 * registry's `live` set when it is built and leaves it through stop(), finished() or its
 * destructor. `playing_` arbitrates between the first two: whichever comes first clears it, which
 * turns the other into a no-op. The silent channel uses a clock timer in place of audio.
 */
#include "runtime/sound_channels.h"

#include <vector>

namespace rt {

void ChannelRegistry::stopAll() {
    // stop() takes the channel out of `live`, so walk a copy.
    const std::vector<LiveChannel*> playing(live.begin(), live.end());
    for (LiveChannel* c : playing) c->stop();
}

LiveChannel::LiveChannel(std::string name, const std::shared_ptr<ChannelRegistry>& registry)
    : SoundChannel(std::move(name)), registry_(registry) {
    registry->live.insert(this);
    registry->system.record(SoundEvent::Started, name_);
}

LiveChannel::~LiveChannel() {
    if (auto r = registry_.lock()) r->live.erase(this);
}

void LiveChannel::stop() {
    if (!playing_) return;
    playing_ = false;
    if (auto r = registry_.lock()) {
        r->live.erase(this);
        r->system.record(SoundEvent::Stopped, name_);
    }
    halt();
}

void LiveChannel::finished() {
    if (!playing_) return;
    playing_ = false;
    if (auto r = registry_.lock()) r->live.erase(this);
    // Emitted last, so a handler that calls stop() finds the channel already ended and no Stopped
    // is recorded.
    soundComplete.emit();
}

namespace {

class SilentChannel : public LiveChannel {
  public:
    SilentChannel(Clock& clock, std::string name, Ticks duration,
                  const std::shared_ptr<ChannelRegistry>& registry)
        : LiveChannel(std::move(name), registry), clock_(clock) {
        timer_ = clock_.schedule(clock_.now() + duration, [this] {
            // The id is spent once the timer fires; clearing it first keeps a later halt() from
            // cancelling it.
            timer_ = 0;
            finished();
        });
    }
    ~SilentChannel() override {
        // Has to happen here: by the time ~LiveChannel() runs, this class's halt() can no longer
        // be reached.
        stop();
        halt();
    }

  private:
    void halt() override {
        if (timer_) clock_.cancel(timer_);
        timer_ = 0;
    }
    Clock& clock_;
    Clock::TimerId timer_ = 0;
};

}  // namespace

std::unique_ptr<SoundChannel> makeSilentChannel(Clock& clock, std::string name, Ticks duration,
                                                const std::shared_ptr<ChannelRegistry>& registry) {
    return std::make_unique<SilentChannel>(clock, std::move(name), duration, registry);
}

}  // namespace rt

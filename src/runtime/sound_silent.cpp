/*
 * Plays sounds as pure waiting time: play() measures the file, and a silent channel on the clock
 * completes after that length. The system and its channels share one registry, which the channels
 * hold weakly.
 */
#include <algorithm>
#include <filesystem>

#include "runtime/assets.h"
#include "runtime/sound_channels.h"
#include "runtime/warn_once.h"
#include "runtime/wav_duration.h"

namespace rt {

Ticks soundLength(const std::string& name, const std::string& path, int loops) {
    const Ticks once = wavDuration(path);
    if (once == 0) {
        std::error_code ec;
        // The error_code overload keeps exists() from throwing; a path that cannot be examined is
        // reported as missing.
        warnOnce("sound:" + path,
                 std::filesystem::exists(path, ec)
                     ? "sound " + name + " (" + path + ") is not a PCM WAV file; it plays silently"
                     : "sound " + name + " is missing (" + path + "); it plays silently");
    }
    // A length of 1500 with 3 loops gives 4500, and with 0 or negative loops still 1500. An
    // unreadable file stays 0 whatever the count.
    return once * std::max(1, loops);
}

namespace {

class SilentSoundSystem : public SoundSystem {
  public:
    explicit SilentSoundSystem(Clock& clock) : clock_(clock) {}

    std::unique_ptr<SoundChannel> play(const std::string& name, int loops) override {
        return makeSilentChannel(clock_, name, soundLength(name, soundPath(name), loops),
                                 registry_);
    }
    void stopAll() override { registry_->stopAll(); }

  private:
    Clock& clock_;
    std::shared_ptr<ChannelRegistry> registry_ = std::make_shared<ChannelRegistry>(*this);
};

}  // namespace

std::unique_ptr<SoundSystem> makeSilentSoundSystem(Clock& clock) {
    return std::make_unique<SilentSoundSystem>(clock);
}

}  // namespace rt

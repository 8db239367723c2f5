// Sound through SDL2_mixer. The mixer reports a finished channel from its audio thread: the
// callback only posts to the clock, and the UI thread then finds the channel's owner, if it still
// exists. A mixer channel is not handed to a new sound until the completion of its previous sound
// has been seen on the UI thread, so a late completion can never be taken for a newer sound's.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "runtime/assets.h"
#include "runtime/sound_channels.h"
#include "runtime/warn_once.h"

namespace rt {

namespace {

constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 64;

class MixerChannel;

// The UI thread's view of the mixer's channels.
struct MixerState {
    // owner[i]: the play id that holds mixer channel i until its completion has been seen; 0: free.
    std::vector<std::uint64_t> owner = std::vector<std::uint64_t>(kInitialChannels, 0);
    std::map<std::uint64_t, MixerChannel*> channels;  // by play id, while the object lives
    std::uint64_t nextId = 1;

    int freeChannel() {
        for (size_t i = 0; i < owner.size(); ++i)
            if (owner[i] == 0) return int(i);
        if (owner.size() >= kMaxChannels) return -1;
        const size_t old = owner.size();
        owner.resize(std::min<size_t>(old * 2, kMaxChannels), 0);
        Mix_AllocateChannels(int(owner.size()));
        return int(old);
    }
    void completed(int channel);
};

// The finished-callback's way back to the UI thread; guarded because the callback runs on the
// audio thread (or inside Mix_HaltChannel on the caller's).
std::mutex callbackMutex;
Clock* callbackClock = nullptr;
std::weak_ptr<MixerState> callbackState;

void onChannelFinished(int channel) {
    std::lock_guard lock(callbackMutex);
    if (!callbackClock) return;
    callbackClock->post([state = callbackState, channel] {
        if (auto s = state.lock()) s->completed(channel);
    });
}

class MixerChannel : public LiveChannel {
  public:
    MixerChannel(std::string name, const std::shared_ptr<ChannelRegistry>& registry,
                 const std::shared_ptr<MixerState>& state, int channel, std::uint64_t id)
        : LiveChannel(std::move(name), registry), state_(state), channel_(channel), id_(id) {
        state->channels[id] = this;
    }
    ~MixerChannel() override {
        stop();
        if (auto s = state_.lock()) s->channels.erase(id_);
    }
    void ended() { finished(); }

  private:
    void halt() override {
        // Its completion is still posted (and frees the mixer channel); this object ignores it.
        if (auto s = state_.lock()) Mix_HaltChannel(channel_);
    }
    std::weak_ptr<MixerState> state_;
    int channel_;
    std::uint64_t id_;
};

void MixerState::completed(int channel) {
    if (channel < 0 || size_t(channel) >= owner.size()) return;
    const std::uint64_t id = std::exchange(owner[size_t(channel)], 0);
    auto it = channels.find(id);
    if (it != channels.end()) it->second->ended();
}

class MixerSoundSystem : public SoundSystem {
  public:
    explicit MixerSoundSystem(Clock& clock) : clock_(clock) {
        Mix_AllocateChannels(kInitialChannels);
        std::lock_guard lock(callbackMutex);
        callbackClock = &clock_;
        callbackState = state_;
        Mix_ChannelFinished(onChannelFinished);
    }

    ~MixerSoundSystem() override {
        Mix_HaltChannel(-1);
        {
            std::lock_guard lock(callbackMutex);
            callbackClock = nullptr;
            callbackState.reset();
        }
        Mix_ChannelFinished(nullptr);
        for (auto& [path, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::unique_ptr<SoundChannel> play(const std::string& name, int loops) override {
        const std::string path = soundPath(name);
        Mix_Chunk* chunk = load(name, path);
        const int plays = std::max(1, loops);
        const int channel = chunk ? state_->freeChannel() : -1;
        if (chunk && channel >= 0 && Mix_PlayChannel(channel, chunk, plays - 1) == channel) {
            const std::uint64_t id = state_->nextId++;
            state_->owner[size_t(channel)] = id;
            return std::make_unique<MixerChannel>(name, registry_, state_, channel, id);
        }
        if (chunk && channel >= 0)
            warnOnce("mixplay:" + name, "cannot play " + name + " (" + Mix_GetError() + ")");
        // Missing file or every channel busy: the game still hears of its end on time.
        return makeSilentChannel(clock_, name, soundLength(name, path, plays), registry_);
    }

    void stopAll() override { registry_->stopAll(); }

  private:
    Mix_Chunk* load(const std::string& name, const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        // A failed load is kept as null so the file is tried once; soundLength() says why.
        if (!chunk) warnOnce("mixload:" + path, "cannot load " + name + ": " + Mix_GetError());
        chunks_[path] = chunk;
        return chunk;
    }

    Clock& clock_;
    std::shared_ptr<MixerState> state_ = std::make_shared<MixerState>();
    std::shared_ptr<ChannelRegistry> registry_ = std::make_shared<ChannelRegistry>(*this);
    std::map<std::string, Mix_Chunk*> chunks_;
};

bool mixerInUse = false;

}  // namespace

std::unique_ptr<SoundSystem> makeSoundSystem(Clock& clock, bool wantDevice) {
    // The mixer is one per process; a second system (tests) plays silently.
    if (!wantDevice || mixerInUse) return makeSilentSoundSystem(clock);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "kalvorin: no audio device (%s); sound is silent\n", SDL_GetError());
        return makeSilentSoundSystem(clock);
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "kalvorin: no audio device (%s); sound is silent\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return makeSilentSoundSystem(clock);
    }
    mixerInUse = true;
    struct Owned : MixerSoundSystem {
        using MixerSoundSystem::MixerSoundSystem;
        ~Owned() override { mixerInUse = false; }
    };
    return std::make_unique<Owned>(clock);
}

}  // namespace rt

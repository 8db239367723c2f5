// Sound through SDL2_mixer. The mixer reports a finished channel from its audio thread: the
// callback only posts to the clock, and the UI thread then finds the channel's owner, if it still
// exists. A mixer channel is not handed to a new sound until the completion of its previous sound
// has been seen on the UI thread, so a late completion can never be taken for a newer sound's.
//
// A long sound (music) is streamed from its file through the mixer's one music stream instead: a
// decoded minute of music would cost megabytes. Its completion names the play it ends, so the
// stream can go to the next music at once. A long sound that finds the stream taken by another
// that still plays becomes a decoded chunk on a channel, like a short one.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/alsa_diagnostics.h"
#include "runtime/assets.h"
#include "runtime/operator_log.h"
#include "runtime/sdl_video.h"
#include "runtime/sound_channels.h"
#include "runtime/warn_once.h"
#include "runtime/wav_duration.h"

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
    std::uint64_t music = 0;  // the play id that the music stream was last given to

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
    void musicCompleted(std::uint64_t id);
};

// The finished-callback's way back to the UI thread; guarded because the callback runs on the
// audio thread (or inside Mix_HaltChannel on the caller's).
std::mutex callbackMutex;
Clock* callbackClock = nullptr;
std::weak_ptr<MixerState> callbackState;
// The play id the music stream plays, for the music callback; and the thread of the UI, on which
// the callback only runs inside our own halts (which end the play themselves).
std::atomic<std::uint64_t> streamedId{0};
std::thread::id uiThread;

void onChannelFinished(int channel) {
    std::lock_guard lock(callbackMutex);
    if (!callbackClock) return;
    callbackClock->post([state = callbackState, channel] {
        if (auto s = state.lock()) s->completed(channel);
    });
}

void onMusicFinished() {
    if (std::this_thread::get_id() == uiThread) return;
    std::lock_guard lock(callbackMutex);
    if (!callbackClock) return;
    callbackClock->post([state = callbackState, id = streamedId.load()] {
        if (auto s = state.lock()) s->musicCompleted(id);
    });
}

// One play on a mixer channel, or on the music stream (channel kMusicStream).
class MixerChannel : public LiveChannel {
  public:
    static constexpr int kMusicStream = -1;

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
        auto s = state_.lock();
        if (!s) return;
        if (channel_ != kMusicStream) {
            // Its completion is still posted (and frees the mixer channel); this object ignores
            // it.
            Mix_HaltChannel(channel_);
        } else if (s->music == id_) {
            // Still this play's stream (a later play would have taken it only once it was done).
            s->music = 0;
            Mix_HaltMusic();
        }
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

void MixerState::musicCompleted(std::uint64_t id) {
    if (music == id) music = 0;
    auto it = channels.find(id);
    if (it != channels.end()) it->second->ended();
}

class MixerSoundSystem : public SoundSystem {
  public:
    MixerSoundSystem(Clock& clock, Ticks streamedFrom)
        : clock_(clock), streamedFrom_(streamedFrom) {
        Mix_AllocateChannels(kInitialChannels);
        std::lock_guard lock(callbackMutex);
        callbackClock = &clock_;
        callbackState = state_;
        uiThread = std::this_thread::get_id();
        Mix_ChannelFinished(onChannelFinished);
        Mix_HookMusicFinished(onMusicFinished);
    }

    ~MixerSoundSystem() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        {
            std::lock_guard lock(callbackMutex);
            callbackClock = nullptr;
            callbackState.reset();
        }
        Mix_ChannelFinished(nullptr);
        Mix_HookMusicFinished(nullptr);
        for (auto& [path, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        for (auto& [path, music] : music_)
            if (music) Mix_FreeMusic(music);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::unique_ptr<SoundChannel> play(const std::string& name, int loops) override {
        const std::string path = soundPath(name);
        if (auto streamed = stream(name, path, loops)) return streamed;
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
    // The play on the music stream, when the sound is long and the stream is free; else null.
    std::unique_ptr<SoundChannel> stream(const std::string& name, const std::string& path,
                                         int loops) {
        auto known = streamed_.find(path);
        if (known == streamed_.end())
            known = streamed_.emplace(path, wavDuration(path) >= streamedFrom_).first;
        if (!known->second) return nullptr;
        // Taken by a play whose end has not been seen yet, but that has ended: free.
        if (state_->music != 0 && Mix_PlayingMusic()) return nullptr;
        Mix_Music* music = loadMusic(name, path);
        if (!music) return nullptr;
        const std::uint64_t id = state_->nextId++;
        streamedId = id;
        if (Mix_PlayMusic(music, std::max(1, loops)) != 0) {
            warnOnce("mixmusic:" + name, "cannot stream " + name + " (" + Mix_GetError() + ")");
            return nullptr;
        }
        state_->music = id;
        return std::make_unique<MixerChannel>(name, registry_, state_, MixerChannel::kMusicStream,
                                              id);
    }

    Mix_Music* loadMusic(const std::string& name, const std::string& path) {
        auto it = music_.find(path);
        if (it != music_.end()) return it->second;
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        // Kept as null when it fails, so the file is tried once; it then plays as a chunk.
        if (!music) warnOnce("mixmus:" + path, "cannot stream " + name + ": " + Mix_GetError());
        music_[path] = music;
        return music;
    }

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
    const Ticks streamedFrom_;
    std::shared_ptr<MixerState> state_ = std::make_shared<MixerState>();
    std::shared_ptr<ChannelRegistry> registry_ = std::make_shared<ChannelRegistry>(*this);
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> music_;
    std::map<std::string, bool> streamed_;  // by path: whether it is long enough to stream
};

bool mixerInUse = false;

}  // namespace

std::unique_ptr<SoundSystem> makeSoundSystem(Clock& clock, bool wantDevice,
                                             std::int64_t streamedFromMs) {
    // The mixer is one per process; a second system (tests) plays silently.
    if (!wantDevice || mixerInUse) return makeSilentSoundSystem(clock);
    // For the whole run: libasound also speaks up later, when a device goes away.
    static const AlsaDiagnosticsMuted alsaMuted;
    routeSdlLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        tellOperator(std::string("no audio device (") + SDL_GetError() + "); sound is silent");
        return makeSilentSoundSystem(clock);
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        tellOperator(std::string("no audio device (") + Mix_GetError() + "); sound is silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return makeSilentSoundSystem(clock);
    }
    mixerInUse = true;
    struct Owned : MixerSoundSystem {
        using MixerSoundSystem::MixerSoundSystem;
        ~Owned() override { mixerInUse = false; }
    };
    return std::make_unique<Owned>(clock, streamedFromMs);
}

}  // namespace rt

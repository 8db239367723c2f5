#include "runtime/sound.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "runtime/clock.h"
#include "runtime/wav_duration.h"
#include "temp_assets.h"

namespace {

using rt::SoundEvent;

std::string logOf(rt::SoundSystem& s) {
    std::string out;
    for (auto& e : s.takeLog()) out += (e.kind == SoundEvent::Started ? "+" : "-") + e.name + " ";
    return out;
}

TEST(WavDuration, ComesFromTheHeaderWhateverChunksComeFirst) {
    TempAssets assets;
    assets.wav("a.wav", 22050, 11025);
    EXPECT_EQ(rt::wavDuration(assets.path("a.wav")), 500 * rt::kTicksPerMs);
    // A LIST chunk before the data (as some editors write) and an odd-sized one.
    std::string withList;
    {
        assets.wav("b.wav", 44100, 44100);
        std::ifstream in(assets.path("b.wav"), std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), {});
        withList = raw.substr(0, 36) + std::string("LIST\x03\0\0\0abc\0", 12) + raw.substr(36);
    }
    assets.write("c.wav", withList);
    EXPECT_EQ(rt::wavDuration(assets.path("c.wav")), 1000 * rt::kTicksPerMs);
    assets.write("d.wav", "RIFF....WAVEjunk");
    EXPECT_EQ(rt::wavDuration(assets.path("d.wav")), 0);
    EXPECT_EQ(rt::wavDuration(assets.path("none.wav")), 0);
}

class SilentSound : public testing::Test {
  protected:
    void SetUp() override {
        assets.wav("sounds/knock.wav", 22050, 11025);  // 500 ms
        sound = rt::makeSoundSystem(clock, false);
    }
    TempAssets assets;
    rt::Clock clock;
    std::unique_ptr<rt::SoundSystem> sound;
    rt::Scope scope;
};

TEST_F(SilentSound, CompletesAfterTheSoundsLengthTimesItsPlays) {
    struct Case {
        int loops;
        double ms;
    };
    for (const Case& k : {Case{0, 500}, Case{1, 500}, Case{3, 1500}}) {
        SCOPED_TRACE(k.loops);
        auto ch = sound->play("knock", k.loops);
        int completed = 0;
        ch->soundComplete.add(scope, rt::HandlerKey::token(ch.get()), [&] { ++completed; });
        clock.advanceMs(k.ms - 1);
        EXPECT_EQ(completed, 0);
        EXPECT_TRUE(ch->playing());
        clock.advanceMs(1);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(ch->playing());
        clock.advanceMs(5000);
        EXPECT_EQ(completed, 1);
    }
    EXPECT_EQ(logOf(*sound), "+knock +knock +knock ");
}

TEST_F(SilentSound, StoppingOrDestroyingEndsItWithoutCompletion) {
    int completed = 0;
    auto a = sound->play("knock"), b = sound->play("knock"), c = sound->play("knock");
    for (auto* ch : {a.get(), b.get(), c.get()})
        ch->soundComplete.add(scope, rt::HandlerKey::token(ch), [&] { ++completed; });
    a->stop();
    a->stop();  // once only in the log
    b.reset();
    clock.advanceMs(100);
    sound->stopAll();
    clock.advanceMs(1000);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(c->playing());
    EXPECT_EQ(logOf(*sound), "+knock +knock +knock -knock -knock -knock ");
}

TEST_F(SilentSound, AMissingFileCompletesAtOnceAndIsReportedOnce) {
    testing::internal::CaptureStderr();
    auto a = sound->play("gone"), b = sound->play("gone");
    const std::string err = testing::internal::GetCapturedStderr();
    int completed = 0;
    a->soundComplete.add(scope, rt::HandlerKey::token(&a), [&] { ++completed; });
    clock.advanceMs(0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("gone"), std::string::npos);
}

TEST_F(SilentSound, AChannelMayOutliveItsSystem) {
    auto ch = sound->play("knock");
    sound.reset();
    ch->stop();
    clock.advanceMs(1000);
    EXPECT_FALSE(ch->playing());
}

// The mixer with SDL's dummy audio driver: real completions arrive from the audio thread.
class MixerSound : public testing::Test {
  protected:
    static constexpr std::int64_t kStreamedFromMs = 100;

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        assets.wav("sounds/tick.wav", 22050, 441);   // 20 ms: a chunk on a channel
        assets.wav("sounds/tune.wav", 22050, 6615);  // 300 ms: music, on the stream
        sound = rt::makeSoundSystem(clock, true, kStreamedFromMs);
        if (!SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "no audio driver";
    }
    // Runs posted work until `done` or a second of real time has passed.
    template <class Done>
    bool pump(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done() && std::chrono::steady_clock::now() < end) {
            clock.drainPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    TempAssets assets;
    rt::Clock clock;
    std::unique_ptr<rt::SoundSystem> sound;
    rt::Scope scope;
};

TEST_F(MixerSound, ReportsEachCompletionToItsOwnChannel) {
    // More sounds than mixer channels, one after another: a channel is reused only after its
    // previous sound's completion arrived.
    for (int i = 0; i < 40; ++i) {
        auto ch = sound->play("tick");
        bool completed = false;
        ch->soundComplete.add(scope, rt::HandlerKey::token(ch.get()), [&] { completed = true; });
        ASSERT_TRUE(pump([&] { return completed; })) << "sound " << i;
    }
}

TEST_F(MixerSound, ACompletionForADestroyedChannelIsIgnored) {
    int completed = 0;
    {
        auto gone = sound->play("tick");
        gone->soundComplete.add(scope, rt::HandlerKey::token(gone.get()), [&] { ++completed; });
        // Let it finish on the audio thread, then drop it before the completion is run.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    auto next = sound->play("tick");
    bool nextDone = false;
    next->soundComplete.add(scope, rt::HandlerKey::token(next.get()), [&] { nextDone = true; });
    EXPECT_TRUE(pump([&] { return nextDone; }));
    EXPECT_EQ(completed, 0);
    // The UI thread had not yet seen its end, so dropping it counts as a stop.
    EXPECT_EQ(logOf(*sound), "+tick -tick +tick ");
}

// Music on the mixer's stream keeps the rules of a channel: its loops, its one completion, and
// no completion once stopped.
TEST_F(MixerSound, StreamedMusicPlaysItsLoopsAndCompletesOnce) {
    const auto start = std::chrono::steady_clock::now();
    auto music = sound->play("tune", 2);
    int completed = 0;
    music->soundComplete.add(scope, rt::HandlerKey::token(music.get()), [&] { ++completed; });
    ASSERT_TRUE(pump([&] { return completed > 0; }));
    // Twice 300 ms (the driver runs a little ahead of the clock, but not by a whole play).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
    EXPECT_FALSE(music->playing());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock.drainPosted();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(logOf(*sound), "+tune ");
}

TEST_F(MixerSound, StoppedMusicNeverCompletesAndTheNextTakesTheStreamAtOnce) {
    auto first = sound->play("tune", 20);
    bool firstDone = false;
    first->soundComplete.add(scope, rt::HandlerKey::token(first.get()), [&] { firstDone = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    first->stop();
    // The next music starts in the same turn of the UI, as a view's music after the last view's.
    auto next = sound->play("tune");
    bool nextDone = false;
    next->soundComplete.add(scope, rt::HandlerKey::token(next.get()), [&] { nextDone = true; });
    EXPECT_TRUE(pump([&] { return nextDone; }));
    EXPECT_FALSE(firstDone);
    EXPECT_EQ(logOf(*sound), "+tune -tune +tune ");
}

TEST_F(MixerSound, MusicOverMusicAndStopAllKeepEachChannelsOwnEnd) {
    // Two long sounds at once: the second cannot have the stream and plays on a channel.
    auto first = sound->play("tune");
    auto second = sound->play("tune");
    bool firstDone = false, secondDone = false;
    first->soundComplete.add(scope, rt::HandlerKey::token(first.get()), [&] { firstDone = true; });
    second->soundComplete.add(scope, rt::HandlerKey::token(second.get()),
                              [&] { secondDone = true; });
    EXPECT_TRUE(pump([&] { return firstDone && secondDone; }));

    auto looping = sound->play("tune", 20);
    auto tick = sound->play("tick", 20);
    EXPECT_EQ(logOf(*sound), "+tune +tune +tune +tick ");
    sound->stopAll();
    EXPECT_FALSE(looping->playing());
    EXPECT_FALSE(tick->playing());
    const std::string stops = logOf(*sound);  // in no particular order
    EXPECT_TRUE(stops == "-tune -tick " || stops == "-tick -tune ") << stops;
}

}  // namespace

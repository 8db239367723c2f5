#pragma once
// A sound system for tests whose channels play until they are stopped (or finished by the test),
// whatever the sound files hold, and that counts the channels playing at any moment.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/sound.h"

class FakeSound : public rt::SoundSystem {
  public:
    class Channel : public rt::SoundChannel {
      public:
        Channel(FakeSound& system, std::string name, int loops)
            : rt::SoundChannel(std::move(name)), loops(loops), system_(system) {
            system_.live_.push_back(this);
            system_.record(rt::SoundEvent::Started, name_);
        }
        ~Channel() override { stop(); }
        void stop() override {
            if (!playing_) return;
            end();
            system_.record(rt::SoundEvent::Stopped, name_);
        }
        bool playing() const override { return playing_; }
        // Plays to its end, as if all its loops had run.
        void finish() {
            if (!playing_) return;
            end();
            soundComplete.emit();
        }
        const int loops;

      private:
        void end() {
            playing_ = false;
            std::erase(system_.live_, this);
        }
        FakeSound& system_;
        bool playing_ = true;
    };

    std::unique_ptr<rt::SoundChannel> play(const std::string& name, int loops) override {
        return std::make_unique<Channel>(*this, name, loops);
    }
    void stopAll() override {
        const auto playing = live_;
        for (Channel* c : playing) c->stop();
    }

    // How many channels play `name` now.
    long playingCount(const std::string& name) const {
        return std::count_if(live_.begin(), live_.end(),
                             [&](Channel* c) { return c->name() == name; });
    }

  private:
    std::vector<Channel*> live_;
};

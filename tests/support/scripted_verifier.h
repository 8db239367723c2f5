/*
 * Serves HTTP on a loopback port the system picks; the handler ignores the request and returns the
 * answer last scripted, after its delay.
 */
#pragma once
// A stand-in for the network's check that gives whatever answer the case wants, or none in time.

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "server/http_server.h"

class ScriptedVerifier {
  public:
    ScriptedVerifier() {
        std::string error;
        if (!server.start("127.0.0.1:0", error)) throw std::runtime_error(error);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/me"; }
    void script(scores::HttpResponseOut answer, int delayMs = 0) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
        delayMs_ = delayMs;
    }

  private:
    scores::HttpResponseOut reply() {
        // Copied under the lock and slept on without it, so script() never waits out a delay and a
        // request already waiting keeps its own answer.
        std::unique_lock lock(mutex_);
        const auto answer = answer_;
        const int delay = delayMs_;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        return answer;
    }
    std::mutex mutex_;
    scores::HttpResponseOut answer_;
    int delayMs_ = 0;

  public:
    // Declared last, so it is destroyed first, while the mutex and answer its handler uses still
    // exist.
    scores::HttpServer server{[this](const scores::HttpRequestIn&) { return reply(); }};
};

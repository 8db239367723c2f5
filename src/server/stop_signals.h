#pragma once
// SIGTERM and SIGINT, in whatever state the process is. They are blocked in every thread (block()
// runs before any thread starts, so that each inherits the mask) and awaited by a thread that this
// object owns. While the server serves, the first of them asks for the orderly stop: waitForStop()
// returns, and the requests in flight are let finish. At any other moment (the store opening or
// still connecting, the threads starting, the requests in flight draining, the store closing) a
// signal ends the process at once with status 0 and one line on standard error, so that an
// operator's stop is never left waiting. Nothing is lost by it: an upload is answered only once
// it is stored, and the databases keep a transaction whole or not at all.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace scores {

class StopSignals {
  public:
    // Blocks the two signals in the calling thread and in every thread it starts later.
    static void block();

    StopSignals();
    ~StopSignals();  // ends the waiting thread; a signal after this is not awaited
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // From now on the first signal asks for the orderly stop rather than ending the process.
    void serving();
    // Returns once a signal asked for the orderly stop; after it, a signal ends the process.
    void waitForStop();

  private:
    enum class Phase { Starting, Serving, Stopping, Done };
    void await();

    std::atomic<Phase> phase_{Phase::Starting};
    std::mutex mutex_;
    std::condition_variable asked_;
    std::thread waiter_;
};

}  // namespace scores

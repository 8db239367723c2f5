#pragma once
// The application's one connection to the outside web: a few worker threads that run HTTP
// requests with libcurl, so that a slow or dead server never holds up the UI thread. Each answer
// comes back to the UI thread through the clock's post(), like every other event.
//
// Only http:// and https:// addresses are fetched, redirects are not followed, every transfer has
// a connect and a total time limit, and an answer larger than the request's limit fails.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/http/web_address.h"

namespace rt {

class Clock;

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string url;
    // Sent as application/x-www-form-urlencoded in a POST; none and post == false: a GET.
    FormFields fields;
    bool post = true;
    std::size_t maxAnswerBytes = 256 * 1024;
};

// Extra header lines of a request ("Name: value"), for example a bearer token, which must not
// travel in the address.
using HeaderLines = std::vector<std::string>;

struct HttpResult {
    bool ok = false;    // a 2xx answer read in full within the limits
    long status = 0;    // the HTTP status, 0 when none came
    std::string body;   // also kept for a non-2xx answer read in full: it may say why
    std::string error;  // why it failed (for diagnostics; nobody shows it to the player)
};

struct HttpTimeouts {
    long connectMs = 5000;
    long totalMs = 15000;
};

class HttpClient {
  public:
    explicit HttpClient(Clock& clock, int workers = 3, HttpTimeouts timeouts = {});
    // Aborts transfers under way and waits for the workers, which it wakes at once, whatever
    // their transfers wait for (a server that never answers, a name still being looked up);
    // answers not yet delivered are dropped.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request; `done` runs later on the UI thread, always after fetch() has returned,
    // with a failure when the address is not a web address.
    void fetch(HttpRequest request, std::function<void(HttpResult)> done);
    // The same with extra header lines ("Authorization: Bearer …").
    void fetch(HttpRequest request, HeaderLines headers, std::function<void(HttpResult)> done);
    // The same, with `prepare` run on the worker thread on a successful answer before `done` is
    // posted: work on the answer that would hold up the UI thread (decoding a picture) goes there.
    void fetch(HttpRequest request, std::function<void(HttpResult&)> prepare,
               std::function<void(HttpResult)> done);
    void fetch(HttpRequest request, HeaderLines headers, std::function<void(HttpResult&)> prepare,
               std::function<void(HttpResult)> done);

    // The form encoding of the fields ("a=1&b=x%20y").
    static std::string encodeForm(const FormFields& fields);

  private:
    struct Job {
        HttpRequest request;
        HeaderLines headers;
        std::function<void(HttpResult&)> prepare;
        std::function<void(HttpResult)> done;
    };
    // A thread and the libcurl multi handle on which it runs its transfers: waiting on the handle
    // instead of inside one blocking transfer is what lets the destructor wake it.
    struct Worker;
    void workerLoop(Worker& worker);
    HttpResult perform(Worker& worker, const HttpRequest& request,
                       const HeaderLines& headers) const;

    Clock& clock_;
    HttpTimeouts timeouts_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace rt

/*
 * The shorter fetch() overloads end in the four-argument one, which either posts a refusal through
 * the clock or puts a job in the shared queue. A worker thread takes the job at the front, sets up
 * a fresh easy handle for it in perform() and drives that in transfer() on the multi handle it
 * keeps for life. The mutex guards the queue; the stop flag is also atomic because transfer() and
 * workerLoop() read it without the lock. Destruction sets the flag, wakes both kinds of wait and
 * joins the threads.
 */
#include "runtime/http/http_client.h"

#include <memory>

#include "runtime/clock.h"
#include "runtime/http/curl_transfer.h"
#include "runtime/http/percent_encoding.h"

namespace rt {

namespace {

// Held as a function-local static in the HttpClient constructor, so the set-up runs once however
// many clients are made.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// How long a worker waits on its transfer before libcurl looks at it again when nothing happens;
// a destructor's wake-up or the transfer's own activity ends the wait sooner.
constexpr int kIdleWaitMs = 1000;

// Runs one transfer on the worker's multi handle until it ends or the client stops. A stop
// leaves a name lookup still under way to finish on its own thread: the lookup cannot be cut
// short, and waiting for it could hold the client's destruction for the resolver's whole timeout.
CURLcode transfer(CURLM* multi, CURL* c, const std::atomic<bool>& stopping) {
    if (curl_multi_add_handle(multi, c) != CURLM_OK) return CURLE_FAILED_INIT;
    // Stands when a stop ends the loop before the transfer does; a finished transfer replaces it
    // with its own result below.
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    for (int running = 1; running > 0;) {
        if (stopping) {
#if CURL_AT_LEAST_VERSION(7, 87, 0)
            curl_easy_setopt(c, CURLOPT_QUICK_EXIT, 1L);
#endif
            break;
        }
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        // Once nothing is running the wait is skipped, or a finished transfer could sit here for a
        // second. A wake-up sent just before the wait is not lost: libcurl then makes the next
        // poll return at once.
        if (running > 0 && curl_multi_poll(multi, nullptr, 0, kIdleWaitMs, nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    int queued = 0;
    // The transfer's own result arrives only as a message, which must be read before the handle is
    // removed, since removal invalidates it.
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == c) code = message->data.result;
    curl_multi_remove_handle(multi, c);
    return code;
}

}  // namespace

struct HttpClient::Worker {
    Worker() : multi(curl_multi_init()) {}
    ~Worker() {
        if (multi) curl_multi_cleanup(multi);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    CURLM* multi;
    std::thread thread;
};

HttpClient::HttpClient(Clock& clock, int workers, HttpTimeouts timeouts)
    : clock_(clock), timeouts_(timeouts) {
    // Global set-up is not thread-safe: do it here, on the UI thread, before any worker runs.
    static CurlGlobal global;
    for (int i = 0; i < workers; ++i) workers_.push_back(std::make_unique<Worker>());
    // The thread keeps a reference to its Worker, which stays valid because the vector holds
    // pointers and the destructor joins before they go.
    for (auto& w : workers_) w->thread = std::thread([this, &worker = *w] { workerLoop(worker); });
}

HttpClient::~HttpClient() {
    {
        // The lock matters although the flag is atomic: a worker that has just found nothing to do
        // still holds it until it sleeps, so it cannot miss the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // A worker inside a transfer waits on its multi handle, not on the condition variable.
    for (auto& w : workers_)
        if (w->multi) curl_multi_wakeup(w->multi);
    for (auto& w : workers_) w->thread.join();
}

void HttpClient::fetch(HttpRequest request, std::function<void(HttpResult)> done) {
    fetch(std::move(request), HeaderLines{}, nullptr, std::move(done));
}

void HttpClient::fetch(HttpRequest request, HeaderLines headers,
                       std::function<void(HttpResult)> done) {
    fetch(std::move(request), std::move(headers), nullptr, std::move(done));
}

void HttpClient::fetch(HttpRequest request, std::function<void(HttpResult&)> prepare,
                       std::function<void(HttpResult)> done) {
    fetch(std::move(request), HeaderLines{}, std::move(prepare), std::move(done));
}

void HttpClient::fetch(HttpRequest request, HeaderLines headers,
                       std::function<void(HttpResult&)> prepare,
                       std::function<void(HttpResult)> done) {
    // A refusal takes the same way back as an answer, with status 0, so callers need no second
    // path for errors.
    if (!isFetchableAddress(request.url)) {
        HttpResult refused;
        refused.error = "not an http or https address: " + request.url;
        clock_.post([done = std::move(done), refused] { done(refused); });
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(
            {std::move(request), std::move(headers), std::move(prepare), std::move(done)});
    }
    wake_.notify_one();
}

void HttpClient::workerLoop(Worker& worker) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // A stop wins over jobs still queued. The lock covers only the taking of a job, so the
            // workers' transfers overlap.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResult result = perform(worker, job.request, job.headers);
        if (stopping_) return;
        if (result.ok && job.prepare) job.prepare(result);
        // Asked again because prepare may have run for a long time since the last look.
        if (stopping_) return;
        clock_.post([done = std::move(job.done), result = std::move(result)] { done(result); });
    }
}

std::string HttpClient::encodeForm(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Even a field with empty name and value writes "=", so the text is empty only before the
        // first field. A "&" inside a value is escaped: q with "a&b" gives "q=a%26b".
        if (!out.empty()) out += '&';
        out += percentEncode(name) + '=' + percentEncode(value);
    }
    return out;
}

HttpResult HttpClient::perform(Worker& worker, const HttpRequest& request,
                               const HeaderLines& headerLines) const {
    HttpResult result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl || !worker.multi) {
        result.error = "could not start a transfer";
        return result;
    }
    curl::CappedAnswer answer(request.maxAnswerBytes);
    const std::string form = encodeForm(request.fields);
    CURL* c = curl.get();
    curl::setSafeTransfer(c, request.url, timeouts_.connectMs, timeouts_.totalMs, answer);
    curl_slist* lines = nullptr;
    for (const std::string& line : headerLines) {
        // A failed append returns null and leaves the old list as it was, so the separate variable
        // keeps that list reachable for freeing.
        curl_slist* longer = curl_slist_append(lines, line.c_str());
        if (!longer) {
            curl_slist_free_all(lines);
            result.error = "could not set the request's headers";
            return result;
        }
        lines = longer;
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(lines, curl_slist_free_all);
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (request.post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying the text, so the form must live until the
        // transfer has ended.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, form.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(form.size()));
    }
    const CURLcode code = transfer(worker.multi, c, stopping_);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    // Tested first, so that an answer over the limit is reported by its size, whatever code the
    // transfer ended with.
    if (answer.overLimit) {
        result.error =
            "the answer is larger than " + std::to_string(request.maxAnswerBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
        // A 404 or an unfollowed 302 lands here: the transfer itself worked, so the body is kept
        // beside the error.
        result.error = "HTTP status " + std::to_string(result.status);
        result.body = std::move(answer.body);
    } else {
        result.ok = true;
        result.body = std::move(answer.body);
    }
    return result;
}

}  // namespace rt

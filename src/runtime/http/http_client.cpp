#include "runtime/http/http_client.h"

#include <memory>

#include "runtime/clock.h"
#include "runtime/http/curl_transfer.h"
#include "runtime/http/percent_encoding.h"

namespace rt {

namespace {

struct StopFlag {
    const std::atomic<bool>* stopping;
};

// Lets the client's destruction cut a transfer short.
int progress(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<StopFlag*>(flag)->stopping->load() ? 1 : 0;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

bool isFetchableAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::string s = scheme;
        if (url.size() > s.size() && url.compare(0, s.size(), s) == 0 &&
            url.find_first_of(" \t\r\n") == std::string::npos)
            return true;
    }
    return false;
}

HttpClient::HttpClient(Clock& clock, int workers, HttpTimeouts timeouts)
    : clock_(clock), timeouts_(timeouts) {
    // Global set-up is not thread-safe: do it here, on the UI thread, before any worker runs.
    static CurlGlobal global;
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { workerLoop(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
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

void HttpClient::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResult result = perform(job.request, job.headers);
        if (stopping_) return;
        if (result.ok && job.prepare) job.prepare(result);
        if (stopping_) return;
        clock_.post([done = std::move(job.done), result = std::move(result)] { done(result); });
    }
}

std::string HttpClient::encodeForm(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += percentEncode(name) + '=' + percentEncode(value);
    }
    return out;
}

HttpResult HttpClient::perform(const HttpRequest& request, const HeaderLines& headerLines) const {
    HttpResult result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.error = "could not start a transfer";
        return result;
    }
    curl::CappedAnswer answer(request.maxAnswerBytes);
    const std::string form = encodeForm(request.fields);
    CURL* c = curl.get();
    curl::setSafeTransfer(c, request.url, timeouts_.connectMs, timeouts_.totalMs, answer);
    StopFlag stop{&stopping_};
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &stop);
    curl_slist* lines = nullptr;
    for (const std::string& line : headerLines) {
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
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, form.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(form.size()));
    }
    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    if (answer.overLimit) {
        result.error =
            "the answer is larger than " + std::to_string(request.maxAnswerBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
        result.error = "HTTP status " + std::to_string(result.status);
        result.body = std::move(answer.body);
    } else {
        result.ok = true;
        result.body = std::move(answer.body);
    }
    return result;
}

}  // namespace rt

// HTTP POST requests over libcurl's easy and multi handles.
#include "platform/http/http_post.h"

#include <algorithm>
#include <chrono>

#include "platform/http/http_libs.h"

namespace plat {

namespace {

const int64_t* s_testClock = nullptr;

int64_t NowMs() {
    if (s_testClock) return *s_testClock;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void HttpPost_SetClockForTest(const int64_t* clock) { s_testClock = clock; }

HttpPost::HttpPost() {
    const HttpLibs* lib = Http_Libs();
    handle_ = lib ? lib->curl_easy_init() : nullptr;
}

// A handle exists only when the library was loaded.
HttpPost::~HttpPost() {
    const HttpLibs* lib = Http_Libs();
    if (multi_) {
        if (busy_) lib->curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(handle_));
        lib->curl_multi_cleanup(static_cast<CURLM*>(multi_));
    }
    if (handle_) lib->curl_easy_cleanup(static_cast<CURL*>(handle_));
}

size_t HttpPost::Collect(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<HttpPost*>(user);
    const size_t bytes = size * count;
    if (self->answer_.size() + bytes > self->maxBytes_) return 0;  // too long: the request fails
    self->answer_.append(data, bytes);
    return bytes;
}

void HttpPost::Prepare(const std::string& url, const std::string& body, int32_t timeoutMs, size_t maxBytes,
                       bool blocking) {
    const HttpLibs* lib = Http_Libs();
    CURL* curl = static_cast<CURL*>(handle_);
    url_ = url;
    body_ = body;
    answer_.clear();
    maxBytes_ = maxBytes;
    // A request moved on by polls keeps its limit itself (Poll): the library's own limit would
    // also count the time its caller spent elsewhere, and would end a request whose answer had
    // come meanwhile, or whose connection had not even opened, before its caller looked again.
    const long limit = blocking ? std::max<long>(1, timeoutMs) : 0;
    limitMs_ = std::max<int32_t>(1, timeoutMs);
    startMs_ = lastPollMs_ = NowMs();
    polledMs_ = 0;
    excusedAbsence_ = false;
    lib->curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    lib->curl_easy_setopt(curl, CURLOPT_POST, 1L);
    lib->curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body_.c_str());
    lib->curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size()));
    lib->curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limit);
    lib->curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limit);
    lib->curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib->curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpPost::Collect);
    lib->curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
}

void HttpPost::Finish(int code, int64_t elapsedMs, HttpResult* result) {
    const HttpLibs* lib = Http_Libs();
    CURL* curl = static_cast<CURL*>(handle_);
    *result = HttpResult{};
    if (code != CURLE_OK) {
        result->error = lib->curl_easy_strerror(static_cast<CURLcode>(code));
        return;
    }
    result->elapsedMs = static_cast<int32_t>(std::clamp<int64_t>(elapsedMs, 0, 600000));
    lib->curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result->status);
    result->answered = true;
    result->body = std::move(answer_);
    answer_.clear();
}

bool HttpPost::Post(const std::string& url, const std::string& body, int32_t timeoutMs, size_t maxBytes,
                    HttpResult* result) {
    *result = HttpResult{};
    if (!handle_ || busy_) return false;
    Prepare(url, body, timeoutMs, maxBytes, true);
    const int code = Http_Libs()->curl_easy_perform(static_cast<CURL*>(handle_));
    Finish(code, NowMs() - startMs_, result);
    return true;
}

bool HttpPost::Start(const std::string& url, const std::string& body, int32_t timeoutMs, size_t maxBytes) {
    if (!handle_ || busy_) return false;
    const HttpLibs* lib = Http_Libs();
    if (!multi_) multi_ = lib->curl_multi_init();
    if (!multi_) return false;
    Prepare(url, body, timeoutMs, maxBytes, false);
    if (lib->curl_multi_add_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(handle_)) != CURLM_OK) return false;
    busy_ = true;
    // Under way at once: a connection left open without its request would hold a server that
    // reads one request at a time while this thread is busy elsewhere.
    int running = 0;
    lib->curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    return true;
}

bool HttpPost::Poll(HttpResult* result) {
    if (!busy_) return false;
    const HttpLibs* lib = Http_Libs();
    CURLM* multi = static_cast<CURLM*>(multi_);
    // The limit runs while the caller polls. A long gap since the last poll is the caller's
    // absence (busy elsewhere, nothing moved the request on): the first one is not counted;
    // of any later one only kAwayAfterMs, so that a caller away at every poll still ends it.
    const int64_t now = NowMs();
    const int64_t gap = std::max<int64_t>(0, now - lastPollMs_);
    lastPollMs_ = now;
    if (gap <= kAwayAfterMs) {
        polledMs_ += gap;
    } else if (!excusedAbsence_) {
        excusedAbsence_ = true;
    } else {
        polledMs_ += kAwayAfterMs;
    }
    int running = 0;
    lib->curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = lib->curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        const CURLcode code = msg->data.result;
        lib->curl_multi_remove_handle(multi, static_cast<CURL*>(handle_));
        busy_ = false;
        Finish(code, polledMs_, result);
        return true;
    }
    // Not ended by this poll, which has moved it on and read whatever had come: once it has
    // been polled for its whole limit it has failed.
    if (polledMs_ < limitMs_) return false;
    lib->curl_multi_remove_handle(multi, static_cast<CURL*>(handle_));
    busy_ = false;
    Finish(CURLE_OPERATION_TIMEDOUT, polledMs_, result);
    return true;
}

}  // namespace plat

// One HTTP POST at a time on a handle of its own, blocking or moved on by polls, with a time
// limit and a limit on the answer's size. Backed by libcurl, opened on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// What a finished request brought back.
struct HttpResult {
    bool answered = false;  // false: no connection, a time-out, or an answer over the size limit
    std::string error;      // why not, when not answered (the library's own words)
    long status = 0;        // the HTTP status of an answer
    std::string body;       // the answer's body, at most the size limit
    // The time an answered request was in flight: from its start to its answer's reading, less
    // its caller's absences as its limit leaves them out (HttpPost::Start).
    int32_t elapsedMs = 0;
};

class HttpPost {
public:
    HttpPost();
    ~HttpPost();
    HttpPost(const HttpPost&) = delete;
    HttpPost& operator=(const HttpPost&) = delete;

    // False when the HTTP library is missing (said once on standard error): every request
    // on this handle then fails.
    bool Usable() const { return handle_ != nullptr; }
    bool Busy() const { return busy_; }

    // Posts `body` to `url` (http or https only, no redirects) and waits for the answer,
    // at most `timeoutMs` for the connection and the whole answer; an answer longer than
    // `maxBytes` fails the request. False when the handle is busy or unusable.
    bool Post(const std::string& url, const std::string& body, int32_t timeoutMs, size_t maxBytes,
              HttpResult* result);

    // The same request without blocking: Start sends it (false when busy, unusable or the
    // request cannot start); each Poll moves it on and answers false while it is under way,
    // true once it has ended, with `result` filled. The time limit counts the time its caller
    // spends polling: a gap between two polls (or since Start) longer than kAwayAfterMs is
    // the caller's absence, when nothing moved the request on, and is left out. So a request
    // whose answer came, or whose connection was still opening, while the caller was busy
    // elsewhere is read or moved on by the next polls, and fails for time only when polls
    // over its whole limit find no answer. One absence is left out per request; of each
    // further one kAwayAfterMs counts, so that a caller away at every poll still ends it.
    bool Start(const std::string& url, const std::string& body, int32_t timeoutMs, size_t maxBytes);
    bool Poll(HttpResult* result);

    // The longest gap between two polls that is still the caller polling (a slow pass of a
    // loaded machine); a longer one is its absence.
    static constexpr int64_t kAwayAfterMs = 500;

private:
    void Prepare(const std::string& url, const std::string& body, int32_t timeoutMs, size_t maxBytes,
                 bool blocking);
    void Finish(int code, int64_t elapsedMs, HttpResult* result);
    static size_t Collect(char* data, size_t size, size_t count, void* user);

    void* handle_ = nullptr;  // CURL*
    void* multi_ = nullptr;   // CURLM*, made for the first request that does not block
    bool busy_ = false;
    int32_t limitMs_ = 0;          // the current request's time limit
    int64_t startMs_ = 0;          // when it started
    int64_t lastPollMs_ = 0;       // its last poll (or its start)
    int64_t polledMs_ = 0;         // of its limit, the time counted so far (Poll)
    bool excusedAbsence_ = false;  // its caller's first absence has been left out
    size_t maxBytes_ = 0;
    std::string url_, body_, answer_;  // the current request's, alive until it ends
};

// Test hook: while set, requests read *clock (milliseconds) instead of the steady clock (null
// restores it).
void HttpPost_SetClockForTest(const int64_t* clock);

}  // namespace plat

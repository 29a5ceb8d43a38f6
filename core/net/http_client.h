#pragma once
// Outgoing HTTP GETs over libcurl. Each call has its own handle, so any thread
// may call them at the same time. Time-outs are in seconds, for the whole
// transfer. Nothing here logs or says why a request failed.
#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qs {

// A new libcurl easy handle for a GET of the URL: no signals, http and https
// only (redirects included), the whole-transfer time-out in seconds (0: none),
// and no proxy when the URL names this machine (localhost, 127.x.x.x, [::1]).
// The caller sets the rest and releases it with curl_easy_cleanup; null when
// libcurl cannot make one.
CURL* new_http_handle(const std::string& url, int timeout_seconds);

// At most this many redirects are followed by fetch_url.
constexpr long fetch_max_redirects = 5;
// fetch_url stops reading a body beyond this size (what came so far is kept).
constexpr size_t fetch_body_limit = 16 * 1024 * 1024;

// GET with redirects followed: the body received, whatever the outcome (an
// error, a time-out or an HTTP error status give what arrived, often "").
std::string fetch_url(const std::string& url, int timeout_seconds);
// GET whose body is dropped, no redirect followed: true when the transfer
// completed, whatever the HTTP status.
bool touch_url(const std::string& url, int timeout_seconds);

// What came back from a peer, for callers that must tell answers apart.
struct http_answer {
    long status = 0;                 // HTTP status, 0 when no answer came
    bool closed_unanswered = false;  // the peer closed the connection without answering
};

// The same for a peer that wants Basic credentials ("user:password", as
// VLC's interface wants ":<secret>"), filling *answer when given.
std::string fetch_url(const std::string& url, int timeout_seconds, const std::string& credentials,
                      http_answer* answer);
bool touch_url(const std::string& url, int timeout_seconds, const std::string& credentials,
               http_answer* answer);

// GET with redirects followed and extra request header lines ("Pragma:
// no-cache"): true when the transfer ended without an error (an HTTP error
// status with its body counts as a transfer); `body` gets what arrived either way.
bool fetch_url_with_headers(const std::string& url, int timeout_seconds,
                            const std::vector<std::string>& headers, std::string& body);

// The GET of fetch_url_with_headers, after `prepare` (when given) set options
// of its own on the handle, and with `inspect` (when given) reading the
// handle's information once the transfer is over: libcurl's result.
CURLcode fetch_prepared(const std::string& url, int timeout_seconds, const std::vector<std::string>& headers,
                        std::string& body, const std::function<void(CURL*)>& prepare,
                        const std::function<void(CURL*, CURLcode)>& inspect = nullptr);

// libcurl write callbacks: append to the std::string given as user data (up to
// fetch_body_limit), or drop the data.
size_t append_body(char* data, size_t size, size_t count, void* target);
size_t discard_body(char* data, size_t size, size_t count, void* user_data);

// One touch_url on its own thread, with the extra request header lines
// given; start, then wait before reading `success` and `status`.
class http_get_thread {
public:
    http_get_thread(std::string url, int timeout_seconds);
    ~http_get_thread();
    void start();
    void wait();

    bool success = false;
    int timeout_seconds;
    std::string reply;  // never filled: the body is dropped
    std::string url;
    std::vector<std::string> headers;
    long status = 0;  // the HTTP status, 0 when no answer came

private:
    std::thread thread_;
};

}  // namespace qs

/*
 * Runs HTTP GETs through libcurl easy handles, one per call. new_http_handle sets the defaults
 * shared by every request. fetch_into adds credentials, header lines, the capped body callback and
 * redirect following for the fetch variants, and touch_with_headers does the same without
 * redirects and with the body dropped. Every public call wraps one of these two, and each handle
 * and header list is released before the call returns. http_get_thread runs one touch on its own
 * thread and stores its outcome in its fields.
 */
#include "net/http_client.h"

#include <curl/curl.h>

#include <mutex>

#include "base/textmap.h"
#include "net/browser_host.h"

namespace qs {

namespace {

// Whether the URL's host is this machine's loopback: "localhost" or a
// loopback address.
bool names_loopback(const std::string& url) {
    // libcurl parses the URL itself, so the host judged is the one it will connect to. A URL that
    // libcurl rejects counts as not loopback and keeps the proxy.
    CURLU* parsed = curl_url();
    char* host = nullptr;
    bool loopback = false;
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        loopback = to_lower_ascii(host) == "localhost" || is_loopback_address(host);
    }
    // Both releases run whichever step failed; host stays null when none was obtained.
    curl_free(host);
    curl_url_cleanup(parsed);
    return loopback;
}

}  // namespace

CURL* new_http_handle(const std::string& url, int timeout_seconds) {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so it runs once, before the first handle, on whichever
    // thread asks first.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) return nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeout_seconds));
    // Time-outs without SIGALRM: many threads make requests at once.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Web pages only: a redirect must never reach file:// or another scheme.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Our own VLC and our own pages are on this machine: a proxy of the
    // environment (http_proxy, common on company networks) could only slow
    // them down or leak them. Outside sites keep it.
    if (names_loopback(url)) curl_easy_setopt(curl, CURLOPT_PROXY, "");
    return curl;
}

namespace {

void set_credentials(CURL* curl, const std::string& credentials) {
    // With no credentials, no authentication is set at all.
    if (credentials.empty()) return;
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERPWD, credentials.c_str());
}

// The extra request header lines, to free with curl_slist_free_all once the
// transfer is over (null when there are none).
curl_slist* add_headers(CURL* curl, const std::vector<std::string>& headers) {
    curl_slist* header_list = nullptr;
    for (const std::string& line : headers) header_list = curl_slist_append(header_list, line.c_str());
    if (header_list) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list);
    return header_list;
}

void fill_answer(CURL* curl, CURLcode result, http_answer* answer) {
    if (!answer) return;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer->status);
    // CURLE_GOT_NOTHING is libcurl's result when the connection closed with no reply at all;
    // status stays 0 then.
    answer->closed_unanswered = result == CURLE_GOT_NOTHING;
}

CURLcode fetch_into(const std::string& url, int timeout_seconds, const std::string& credentials,
                    const std::vector<std::string>& headers, std::string& body, http_answer* answer,
                    const std::function<void(CURL*)>& prepare = nullptr,
                    const std::function<void(CURL*, CURLcode)>& inspect = nullptr) {
    // Both are cleared first, so an early return for a failed handle leaves an empty body and a
    // zero answer.
    body.clear();
    if (answer) *answer = http_answer();
    CURL* curl = new_http_handle(url, timeout_seconds);
    if (!curl) return CURLE_FAILED_INIT;
    set_credentials(curl, credentials);
    curl_slist* header_list = add_headers(curl, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, fetch_max_redirects);
    // prepare runs after every default set here, so it can replace any of them, redirects
    // included.
    if (prepare) prepare(curl);
    CURLcode result = curl_easy_perform(curl);
    fill_answer(curl, result, answer);
    // inspect runs before the cleanup, because curl_easy_getinfo needs the handle alive.
    if (inspect) inspect(curl, result);
    curl_easy_cleanup(curl);
    // The header list is freed only after the handle, which refers to it until then.
    curl_slist_free_all(header_list);
    return result;
}

bool touch_with_headers(const std::string& url, int timeout_seconds, const std::string& credentials,
                        const std::vector<std::string>& headers, http_answer* answer) {
    if (answer) *answer = http_answer();
    CURL* curl = new_http_handle(url, timeout_seconds);
    if (!curl) return false;
    set_credentials(curl, credentials);
    curl_slist* header_list = add_headers(curl, headers);
    // There is no FOLLOWLOCATION here: a redirect ends the transfer, and its 3xx status is the
    // answer.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_body);
    CURLcode result = curl_easy_perform(curl);
    fill_answer(curl, result, answer);
    curl_easy_cleanup(curl);
    curl_slist_free_all(header_list);
    return result == CURLE_OK;
}

}  // namespace

size_t append_body(char* data, size_t size, size_t count, void* target) {
    size_t bytes = size * count;
    auto* text = static_cast<std::string*>(target);
    // With no target string, the bytes are counted as taken and dropped.
    if (!text) return bytes;
    if (text->size() + bytes > fetch_body_limit) {
        // Keep what fits, then end the transfer: a wrong count aborts it.
        text->append(data, fetch_body_limit - text->size());
        return 0;
    }
    text->append(data, bytes);
    return bytes;
}

size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

std::string fetch_url(const std::string& url, int timeout_seconds) {
    return fetch_url(url, timeout_seconds, std::string(), nullptr);
}

bool touch_url(const std::string& url, int timeout_seconds) {
    return touch_url(url, timeout_seconds, std::string(), nullptr);
}

std::string fetch_url(const std::string& url, int timeout_seconds, const std::string& credentials,
                      http_answer* answer) {
    std::string body;
    // The CURLcode is dropped: the body is returned whatever the outcome.
    fetch_into(url, timeout_seconds, credentials, {}, body, answer);
    return body;
}

bool fetch_url_with_headers(const std::string& url, int timeout_seconds,
                            const std::vector<std::string>& headers, std::string& body) {
    return fetch_into(url, timeout_seconds, std::string(), headers, body, nullptr) == CURLE_OK;
}

CURLcode fetch_prepared(const std::string& url, int timeout_seconds, const std::vector<std::string>& headers,
                        std::string& body, const std::function<void(CURL*)>& prepare,
                        const std::function<void(CURL*, CURLcode)>& inspect) {
    return fetch_into(url, timeout_seconds, std::string(), headers, body, nullptr, prepare, inspect);
}

bool touch_url(const std::string& url, int timeout_seconds, const std::string& credentials,
               http_answer* answer) {
    return touch_with_headers(url, timeout_seconds, credentials, {}, answer);
}

http_get_thread::http_get_thread(std::string target, int seconds)
    : timeout_seconds(seconds), url(std::move(target)) {}

// Joining in the destructor keeps the thread from outliving the object it writes into.
http_get_thread::~http_get_thread() { wait(); }

void http_get_thread::start() {
    // The thread writes this object's success and status, which may be read only after wait has
    // joined it; headers must be set before start. Calling start again before wait would assign to
    // a joinable std::thread, which terminates the program.
    thread_ = std::thread([this] {
        http_answer answer;
        success = touch_with_headers(url, timeout_seconds, std::string(), headers, &answer);
        status = answer.status;
    });
}

void http_get_thread::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace qs

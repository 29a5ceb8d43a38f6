#include "relay_transfer.h"

#include <curl/curl.h>

#include <chrono>
#include <exception>

#include "net/http_client.h"
#include "util/outside_fetch.h"
#include "util/outside_html.h"

namespace qs::relay {

namespace {

constexpr long relay_buffer_size = 256 * 1024;

struct transfer {
    CURL* curl = nullptr;
    outstream* out = nullptr;
    outside_html_filter filter{{"", relay_link_prefix, {}}};
    bool base_known = false;
    std::string pending;  // filtered, not yet sent to the box
    std::exception_ptr failure;
    const std::function<bool()>* box_gone = nullptr;
    std::chrono::milliseconds box_check{0};
    std::chrono::steady_clock::time_point next_box_check;
};

// Sends the filtered text gathered so far in one write.
void send_pending(transfer& t) {
    if (t.pending.empty()) return;
    t.out->put(t.pending);
    t.out->flush();
    t.pending.clear();
}

// Filters what arrives. libcurl hands over at most 16 KB a call: the text
// goes to the box when a large piece has gathered or when libcurl has read
// all there was (watch_box), so a large page takes a few large sends and a
// slow site's text is not held back. A box that went away
// makes the write throw: the exception is kept for after the transfer, and
// the short count ends it.
size_t write_body_to_response(char* data, size_t size, size_t count, void* user_data) {
    size_t bytes = size * count;
    auto* t = static_cast<transfer*>(user_data);
    if (!t || !t->out) return bytes;
    try {
        if (!t->base_known) {
            // The page's address, once every redirect is followed.
            char* url = nullptr;
            if (curl_easy_getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) t->filter.set_base_url(url);
            t->base_known = true;
        }
        t->filter.feed(std::string_view(data, bytes), t->pending);
        if (t->pending.size() >= relay_buffer_size) send_pending(*t);
        return bytes;
    } catch (...) {
        t->failure = std::current_exception();
        return bytes == 0 ? 1 : 0;  // any count but the one given ends the transfer
    }
}

// Called by libcurl after each pass of reading and at least once a second,
// also while the site is silent: sends what was gathered, and a box that has
// gone ends the transfer within about a second.
int watch_box(void* user_data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<transfer*>(user_data);
    try {
        send_pending(*t);
    } catch (...) {
        t->failure = std::current_exception();
        return 1;
    }
    if (!t->box_gone || !*t->box_gone) return 0;
    auto now = std::chrono::steady_clock::now();
    if (now < t->next_box_check) return 0;
    t->next_box_check = now + t->box_check;
    try {
        if (!(*t->box_gone)()) return 0;
        // A box that only closed its sending side still takes the page: a
        // blank line goes out, and a write fails only when it has gone.
        t->out->put("\n");
        t->out->flush();
        return 0;
    } catch (...) {
        t->failure = std::current_exception();
        return 1;
    }
}

}  // namespace

bool relay_page(const std::string& url, outstream& out, const std::vector<std::string>& allowed_hosts,
                const relay_limits& limits, const std::function<bool()>& box_gone) {
    transfer t;
    t.out = &out;
    t.box_gone = &box_gone;
    t.box_check = std::chrono::milliseconds(limits.box_check_ms);
    outside_connection_check check;
    check.allowed_hosts = allowed_hosts;
    t.curl = new_http_handle(url, int(limits.total_seconds));
    if (!t.curl) return false;
    apply_outside_policy(t.curl, check);
    curl_easy_setopt(t.curl, CURLOPT_WRITEFUNCTION, write_body_to_response);
    curl_easy_setopt(t.curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.curl, CURLOPT_XFERINFOFUNCTION, watch_box);
    curl_easy_setopt(t.curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(t.curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(t.curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(t.curl, CURLOPT_MAXREDIRS, max_redirects);
    curl_easy_setopt(t.curl, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_seconds);
    curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
    curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
    // Large pieces: fewer reads, filter calls and sends for a large page.
    curl_easy_setopt(t.curl, CURLOPT_BUFFERSIZE, relay_buffer_size);
    CURLcode result = curl_easy_perform(t.curl);
    curl_easy_cleanup(t.curl);
    if (t.failure) std::rethrow_exception(t.failure);
    send_pending(t);
    out.put(t.filter.finish());
    return result == CURLE_OK;
}

}  // namespace qs::relay

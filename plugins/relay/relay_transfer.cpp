#include "relay_transfer.h"

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <memory>

#include "base/textmap.h"
#include "net/http_client.h"
#include "util/outside_fetch.h"
#include "util/outside_html.h"
#include "util/outside_text.h"

namespace qs::relay {

namespace {

constexpr long relay_buffer_size = 256 * 1024;
// The first bytes wait at most this long for the rest of the page's head
// (its meta charset) while the site sends nothing.
constexpr std::chrono::milliseconds head_hold{300};

struct transfer {
    CURL* curl = nullptr;
    outstream* out = nullptr;
    outside_html_filter filter{{"", relay_link_prefix, {}}};
    bool base_known = false;
    // The first bytes, held until their charset is known: the header's, or
    // a meta charset among them.
    std::string head;
    std::chrono::steady_clock::time_point head_since;  // when its first byte came
    std::unique_ptr<utf8_decoder> decoder;              // set once the charset is known
    std::string text;                                   // decoded, not yet filtered
    std::string content_type;
    bool received = false;
    bool not_text = false;  // the site sent no text: the transfer ends
    std::string pending;    // filtered, not yet sent to the box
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

// The type and charset of the answer (libcurl knows its header by the
// first byte of its body).
void read_content_type(transfer& t) {
    char* type = nullptr;
    if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) t.content_type = type;
}

// Whether the held bytes say all there is to know of the charset: the
// header or a meta names one, or the meta's place (the head, the first
// charset_sniff_bytes) is passed.
bool charset_settled(const transfer& t) {
    return !declared_charset(t.content_type, t.head).empty() || t.head.size() >= charset_sniff_bytes ||
           find_ignoring_case(t.head, "<body") != std::string::npos;
}

// Decodes and filters the text into pending.
void filter_text(transfer& t, std::string_view bytes) {
    t.text.clear();
    t.decoder->feed(bytes, t.text);
    t.filter.feed(t.text, t.pending);
}

// Starts decoding with the charset the answer declares, once the header
// names one or enough of the body (or all of it so far) was held for a
// meta charset. False when the answer is not text.
bool start_text(transfer& t) {
    t.decoder = std::make_unique<utf8_decoder>(declared_charset(t.content_type, t.head));
    t.text.clear();
    t.decoder->feed(t.head, t.text);
    t.head.clear();
    if (!is_text_answer(t.content_type, t.text)) {
        t.not_text = true;
        return false;
    }
    t.filter.feed(t.text, t.pending);
    return true;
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
            read_content_type(*t);
        }
        t->received = t->received || bytes > 0;
        if (t->decoder) {
            filter_text(*t, std::string_view(data, bytes));
        } else {
            if (t->head.empty()) t->head_since = std::chrono::steady_clock::now();
            t->head.append(data, bytes);
            if (charset_settled(*t) && !start_text(*t)) return bytes == 0 ? 1 : 0;  // no text: the transfer ends
        }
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
        // The site holds the rest a while: what came is shown as it is.
        if (!t->decoder && !t->head.empty() && std::chrono::steady_clock::now() - t->head_since >= head_hold &&
            !start_text(*t))
            return 1;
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

outside_outcome relay_page(const std::string& url, outstream& out, const std::vector<std::string>& allowed_hosts,
                           const relay_limits& limits, const std::function<bool()>& box_gone) {
    outside_outcome outcome = outside_outcome_for(url, 0);
    transfer t;
    t.out = &out;
    t.box_gone = &box_gone;
    t.box_check = std::chrono::milliseconds(limits.box_check_ms);
    outside_connection_check check;
    check.allowed_hosts = allowed_hosts;
    t.curl = new_http_handle(url, int(limits.total_seconds));
    if (!t.curl) {
        outcome.reason = outside_reason::failed;
        return outcome;
    }
    apply_outside_policy(t.curl, check);
    char error_text[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(t.curl, CURLOPT_ERRORBUFFER, error_text);
    // An error page is the site's failure, said as such: its body is not shown.
    curl_easy_setopt(t.curl, CURLOPT_FAILONERROR, 1L);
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
    read_transfer_result(outcome, t.curl, result, check.refusal, error_text);
    curl_easy_cleanup(t.curl);
    if (t.failure) std::rethrow_exception(t.failure);
    if (!t.decoder && !t.head.empty()) start_text(t);
    if (t.decoder && !t.not_text) {
        t.text.clear();
        t.decoder->finish(t.text);
        t.filter.feed(t.text, t.pending);
    }
    send_pending(t);
    out.put(t.filter.finish());
    if (t.not_text) {
        set_not_text(outcome, t.content_type);
    } else if (outcome.ok() && !t.received) {
        outcome.reason = outside_reason::empty;
    }
    return outcome;
}

}  // namespace qs::relay

// Reading one request: the request line, the header lines and the empty line
// that ends them. The body, if any, is never read.
#include <algorithm>
#include <climits>
#include <optional>

#include "server/http_request.h"
#include "util/handlers.h"
#include "util/text.h"

namespace qs {

namespace {

// Tokens have 1 to 4095 characters; a header value at most 4096.
constexpr size_t token_limit = 4096;
constexpr size_t header_value_limit = 4096;
// A browser's request head stays far below these; beyond them a client only
// fills our memory.
constexpr int header_line_limit = 100;
constexpr size_t head_size_limit = 64 * 1024;

char_set make_set(int first, int last, char except = 0) {
    char_set set;
    for (int c = first; c <= last; ++c)
        if (c != static_cast<unsigned char>(except)) set.set(size_t(c));
    return set;
}

const char_set method_chars = make_set('A', 'Z');
const char_set uri_chars = make_set(0x21, 0xFF);
const char_set header_name_chars = make_set(0x21, 0xFF, ':');

bool in_set(int c, const char_set& set) { return c >= 0 && set.test(size_t(c)); }
bool at_line_end(instream& in) {
    int c = in.peek();
    return c == '\r' || c == '\n';
}
bool at_line_end_or_input_end(instream& in) { return in.peek() < 0 || at_line_end(in); }
// Takes one line end, CR LF or LF; false for a CR alone, which some parsers
// take for a line end and others not: a request head that two of them may
// read differently is refused.
bool skip_line_end(instream& in) {
    if (in.peek() == '\r') {
        in.get();
        if (in.peek() != '\n') return false;
    }
    if (in.peek() == '\n') in.get();
    return true;
}
void skip_blanks(instream& in) {
    while (in.peek() == ' ') in.get();
}
// Reads the longest run of set characters, at most `limit`; its length.
size_t read_run(instream& in, const char_set& set, std::string& out, size_t limit) {
    out.clear();
    while (out.size() < limit && in_set(in.peek(), set)) out.push_back(char(in.get()));
    return out.size();
}

// Decimal digits at text[pos...] as an int; false when there are none or the
// value does not fit.
bool read_int(const std::string& text, size_t& pos, int& value) {
    size_t start = pos;
    long long number = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        number = number * 10 + (text[pos] - '0');
        if (number > INT_MAX) return false;
        ++pos;
    }
    value = int(number);
    return pos > start;
}

}  // namespace

void http_request::read_token(std::string& out, const char_set& set) {
    size_t n = read_run(*input, set, out, token_limit);
    if (n == 0 || n >= token_limit) send_bad_request();
}

void http_request::read_uri_token(std::string& out) {
    size_t n = read_run(*input, uri_chars, out, token_limit);
    if (n == 0) send_bad_request();
    if (n >= token_limit) send_uri_too_long();
}

void http_request::read_request_method() {
    // The peer (or the server's stop) ended the connection before a request,
    // reset it, or left it silent until its time-out: it asked nothing.
    try {
        while (input->peek() >= 0 && at_line_end(*input))
            if (!skip_line_end(*input)) send_bad_request();
        if (input->peek() < 0) drop_connection();
    } catch (const estream&) {
        drop_connection();
    }
    read_token(method_text, method_chars);
    request_line = method_text;
    if (method_handler handler = lookup_method_handler(method_text)) handler(*this);
    if (method_text == "GET")
        method = method_get;
    else if (method_text == "HEAD")
        method = method_head;
    else
        send_method_not_allowed("GET, HEAD");
}

void http_request::parse_uri_and_version() {
    if (input->peek() != ' ') drop_connection();
    skip_blanks(*input);
    read_uri_token(uri);
    request_line += " " + uri;
    if (at_line_end_or_input_end(*input)) {
        version = http_0_9;
        keep_alive = false;
        return;
    }
    if (input->peek() != ' ') drop_connection();
    skip_blanks(*input);
    std::string token;
    read_token(token, uri_chars);
    request_line += " " + token;
    if (token.size() < 8 || token.compare(0, 7, "HTTP/1.") != 0) send_bad_request();
    version = token[7] == '0' ? http_1_0 : token[7] == '1' ? http_1_1 : http_1_x;
    keep_alive = version != http_1_0;
    if (!at_line_end(*input) || !skip_line_end(*input)) send_bad_request();
}

void http_request::read_header(std::string& name, std::string& value) {
    read_token(name, header_name_chars);
    skip_blanks(*input);
    if (input->peek() != ':') send_bad_request();
    input->get();
    value.clear();
    std::string word;
    while (true) {
        skip_blanks(*input);
        while (!at_line_end_or_input_end(*input)) {
            read_token(word, uri_chars);
            if (!value.empty()) value += ' ';
            value += word;
            if (value.size() > header_value_limit) send_bad_request();
            if (input->peek() == ' ')
                skip_blanks(*input);
            else if (!at_line_end_or_input_end(*input))
                send_bad_request();
        }
        if (!skip_line_end(*input)) send_bad_request();
        // A line that begins with a blank goes on with the same value.
        if (input->peek() != ' ') return;
    }
}

void http_request::read_request_headers() {
    std::string name, value;
    // The body is never read. What announces one is noted, so that its bytes
    // are never read as the next request.
    std::optional<std::string> content_length;  // without leading zeros: "" is 0
    bool has_transfer_encoding = false;
    int lines = 0;
    size_t head_size = request_line.size();
    // Two Host headers: which one a proxy or a browser's cache went by is
    // anyone's guess, so neither is.
    bool has_host = false;
    while (input->peek() >= 0 && !at_line_end(*input)) {
        if (++lines > header_line_limit) send_bad_request();
        read_header(name, value);
        head_size += name.size() + value.size() + 4;  // ": " and the line end
        if (head_size > head_size_limit) send_bad_request();
        name = to_lower_ascii(name);
        if (name == "host") {
            if (has_host) send_bad_request();
            has_host = true;
            host = value;
        } else if (name == "connection") {
            std::string v = to_lower_ascii(value);
            if (v == "close")
                keep_alive = false;
            else if (v == "keep-alive")
                keep_alive = true;
        } else if (name == "if-modified-since") {
            if_modified_since = decode_http_date(value);
            if (if_modified_since == invalid_datetime) send_bad_request();
        } else if (name == "referer") {
            referer = value;
        } else if (name == "range") {
            // Only one range "bytes=N-" or "bytes=N-M"; anything else is ignored.
            size_t pos = 6;
            int start = 0, end = -1;
            if (value.compare(0, 6, "bytes=") == 0 && read_int(value, pos, start) && pos < value.size() &&
                value[pos] == '-') {
                ++pos;
                bool has_end = pos < value.size() && value[pos] >= '0' && value[pos] <= '9';
                if ((!has_end || read_int(value, pos, end)) && pos == value.size()) {
                    has_range = true;
                    range_start = start;
                    range_end = has_end ? end : -1;
                }
            }
        } else {
            if (name == "content-length") {
                // Digits only; a repeated one must give the same length.
                if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) send_bad_request();
                std::string length = value.substr(std::min(value.find_first_not_of('0'), value.size()));
                if (content_length && *content_length != length) send_bad_request();
                content_length = length;
            } else if (name == "transfer-encoding") {
                has_transfer_encoding = true;
            }
            textmap_put(headers, name, value);
        }
    }
    // Both, or a length the two ends could read apart: refused. A body is
    // left unread, and the connection closed after the answer.
    if (has_transfer_encoding && content_length) send_bad_request();
    if (has_transfer_encoding || (content_length && !content_length->empty())) keep_alive = false;
    std::string own_host = "http://" + host;
    if (!referer.empty() && referer.compare(0, own_host.size(), own_host) == 0) {
        referer.erase(0, own_host.size());
        if (referer.empty()) referer.assign(1, '/');  // not = "/": GCC 12 misreports it (-Wrestrict)
    }
    if (!skip_line_end(*input)) send_bad_request();
}

void http_request::parse_request_uri() {
    std::string full;
    if (has_url_scheme(uri)) {
        full = uri;
    } else {
        if (uri.empty() || uri[0] != '/') send_bad_request();
        if (version != http_0_9 && host.empty()) send_bad_request();
        full = "http://" + host + uri;
    }
    clear_url_parts(url);
    parse_url(full, url);
    split_url_path(url.path, path_components);
}

}  // namespace qs

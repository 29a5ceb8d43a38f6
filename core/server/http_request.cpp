/*
 * Writes the answers of an http_request: the status line and headers, the end of the header block,
 * and ready-made error, redirect and 304 answers. Headers are left out for HTTP/0.9, and content
 * headers for HEAD and 0.9. A response is ended by throwing ehttp from finish_response or
 * drop_connection, so the send helpers never return to the page that called them. The calls go in
 * order: write_response_head, header lines, close_header_block, body, then finish_response; a HEAD
 * answer already ends at close_header_block. reset_for_next_request puts the per-request fields
 * back to the constructor's values for the next request on a kept-alive connection.
 */
#include "server/http_request.h"

#include <cstdio>

#include "server/server_state.h"
#include "util/text.h"

namespace qs {

// Sent in each Server header and printed in the footer of error pages.
const char* const server_banner = "Quillstream/1.0 (Win32)";

namespace {

// Error pages are built in memory and cut at this size.
constexpr size_t error_page_limit = 4096;
// Formatted error messages are cut at this size.
constexpr size_t error_message_limit = 1024;

// An error answer with an optional extra header (the Allow line of a 405).
[[noreturn]] void send_error_answer(http_request& r, bool close_connection, int code, const char* reason,
                                    const std::string& message, const char* extra_name = nullptr,
                                    const char* extra_value = nullptr) {
    // Cleared before the head is written, so the Connection header says close.
    if (close_connection) r.keep_alive = false;
    outmemory body(error_page_limit);
    // An empty message, as in send_not_modified, gives no body and so no Content-Type or
    // Content-Length.
    if (!message.empty()) {
        std::string title = std::to_string(code) + " " + reason;
        write_error_page_head(body, title);
        body.put("<p>");
        body.put(html_escape(message));
        body.put("</p>\n");
        write_error_page_footer(body);
    }
    r.write_response_head(code, reason);
    if (extra_name) r.write_header_line(extra_name, extra_value);
    if (!body.text().empty()) {
        r.write_content_type("text/html");
        r.write_content_length(int(body.text().size()));
    }
    r.close_header_block();
    // Not reached for HEAD: close_header_block has already thrown through finish_response.
    r.output->put(body.text());
    r.finish_response();
}

std::string format_message(const char* format, const std::string& argument) {
    // snprintf truncates and terminates the text, so a 2000-character path yields a message of at
    // most 1023 characters.
    char buffer[error_message_limit];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The argument goes in as c_str, so an embedded NUL ends it there; html_escape is applied
    // later in send_error_answer.
    std::snprintf(buffer, sizeof buffer, format, argument.c_str());
#pragma GCC diagnostic pop
    return buffer;
}

}  // namespace

// The scalar fields get the same values reset_for_next_request gives back; strings, headers and
// url start from their own defaults.
http_request::http_request(instream* input_, outstream* output_, ipaddress client_address_)
    : start_time(now_utc()),
      status(0),
      state(state_read),
      input(input_),
      output(output_),
      client_address(client_address_),
      version(http_1_0),
      method(method_get),
      keep_alive(false),
      if_modified_since(invalid_datetime),
      has_range(false),
      range_start(0),
      range_end(0),
      handler_data(nullptr),
      header_size(0),
      redirect_depth(0) {}

// handler_data is owned; when none was set it is null and the delete does nothing.
http_request::~http_request() { delete handler_data; }

// Leaves the streams and client_address alone: they belong to the connection, not to the request.
void http_request::reset_for_next_request() {
    status = 0;
    version = http_1_0;
    method = method_get;
    method_text.clear();
    keep_alive = false;
    if_modified_since = invalid_datetime;
    request_line.clear();
    uri.clear();
    host.clear();
    referer.clear();
    path_components.clear();
    has_range = false;
    range_start = 0;
    range_end = 0;
    headers.clear();
    clear_url_parts(url);
    // Nulled after the delete so the destructor or the next reset does not free it twice.
    delete handler_data;
    handler_data = nullptr;
    location.clear();
    header_size = 0;
    redirect_depth = 0;
    token_link.clear();
}

// Example: ("Server", server_banner) writes "Server: " and the banner, then CRLF; HTTP/0.9 answers
// carry no header at all.
void http_request::write_header_line(const char* name, const char* value) {
    if (version == http_0_9) return;
    output->put(name);
    output->put(": ");
    output->put(value);
    output->put("\r\n");
}

void http_request::write_header_text(const char* name, const std::string& value) {
    write_header_line(name, value.c_str());
}

void http_request::write_content_type(const char* type) {
    if (method == method_head || version == http_0_9) return;
    write_header_line("Content-Type", type);
}

void http_request::write_content_length(int length) {
    if (method == method_head || version == http_0_9) return;
    write_header_line("Content-Length", std::to_string(length).c_str());
}

// status and state are set before the 0.9 check, so even a headerless answer records its code and
// shows the connection as writing.
void http_request::write_response_head(int code, const char* reason, framed_by frames) {
    status = code;
    state = state_write;
    if (version == http_0_9) return;
    output->put(version == http_1_0 ? "HTTP/1.0 " : "HTTP/1.1 ");
    output->put(std::to_string(code));
    output->put(" ");
    output->put(reason);
    output->put("\r\n");
    write_header_text("Date", format_http_date(invalid_datetime));
    write_header_line("Server", server_banner);
    if (!location.empty()) write_header_text("Location", location);
    // own_pages gives SAMEORIGIN and frame-ancestors 'self'; nobody gives DENY and frame-ancestors
    // 'none'.
    const bool own = frames == framed_by::own_pages;
    write_header_line("X-Frame-Options", own ? "SAMEORIGIN" : "DENY");
    write_header_line("Content-Security-Policy", own ? "frame-ancestors 'self'" : "frame-ancestors 'none'");
    // HTTP/1.0 always states its choice; 1.1, and http_1_x, which also gets the HTTP/1.1 status
    // line, say only close, keep-alive being the 1.1 default.
    if (version == http_1_0)
        write_header_line("Connection", keep_alive ? "keep-alive" : "close");
    else if (!keep_alive)
        write_header_line("Connection", "close");
}

void http_request::close_header_block() {
    if (version != http_0_9) output->put("\r\n");
    // The stream position after the header block; the connection's access log subtracts it from
    // the final position to count body bytes.
    header_size = int(output->tell());
    if (method == method_head) finish_response();
}

void http_request::finish_response() { throw ehttp{status}; }

// Status 0 with keep_alive false: the connection ends without an answer.
void http_request::drop_connection() {
    keep_alive = false;
    throw ehttp{0};
}

// Any method other than GET or HEAD gets 405 with Allow: GET, HEAD; the page carries no
// Content-Length, so only closing the connection marks its end.
void http_request::begin_html_page() {
    if (method != method_get && method != method_head) send_method_not_allowed("GET, HEAD");
    keep_alive = false;
    write_response_head(200, "OK");
    write_content_type("text/html");
    close_header_block();
}

void http_request::send_error_page(bool close_connection, int code, const char* reason,
                                   const std::string& message) {
    send_error_answer(*this, close_connection, code, reason, message);
}

void http_request::send_error_page_fmt(bool close_connection, int code, const char* reason,
                                       const char* format, const std::string& argument) {
    send_error_page(close_connection, code, reason, format_message(format, argument));
}

void http_request::send_not_found() {
    send_error_page_fmt(false, 404, "Not found", "The requested object %s was not found on this server.",
                        url.path);
}

void http_request::send_forbidden() {
    send_error_page_fmt(false, 403, "Forbidden", "You don't have permission to access %s on this server",
                        url.path);
}

void http_request::send_index_forbidden() {
    send_error_page_fmt(false, 403, "Directory index forbidden", "Directory index forbidden: %s", url.path);
}

// location is set first so write_response_head emits the Location header.
void http_request::send_redirect(const std::string& new_location) {
    location = new_location;
    send_error_page_fmt(false, 301, "Moved permanently", "The document has moved to %s", new_location);
}

void http_request::send_see_other(const std::string& new_location) {
    location = new_location;
    send_error_page_fmt(false, 303, "See Other", "The document has moved to %s", new_location);
}

void http_request::send_not_modified() { send_error_page(false, 304, "Not modified", ""); }

// Answers to malformed, oversized, refused or overloaded requests (400, 405, 414, 503) close the
// connection; 404, 403, 304 and the redirects keep it.
void http_request::send_bad_request() {
    send_error_page(true, 400, "Bad request", "Your browser sent a request that this server could not understand.");
}

// method_text is the client's own text, escaped with the rest of the message before it reaches the
// page.
void http_request::send_method_not_allowed(const char* allowed) {
    send_error_answer(*this, true, 405, "Method not allowed",
                      format_message("Method %s not allowed for this resource", method_text), "Allow", allowed);
}

void http_request::send_uri_too_long() {
    send_error_page(true, 414, "Request-URI too long", "The request-URI string sent by your browser is too long.");
}

void http_request::send_overloaded() {
    send_error_page(true, 503, "Service unavailable", "The server is overloaded. Please, try again later.");
}

void write_error_page_head(outstream& out, const std::string& title) {
    std::string escaped = html_escape(title);
    out.put("<html><head>\n<title>");
    out.put(escaped);
    out.put("</title>\n"
            "<style type=text/css>\n"
            "<!--\n"
            "body{font-family:Verdana,sans-serif;font-size:9pt}\n"
            "h3{font-size:13pt}\n"
            "pre{font-family:Courier New,cour}\n"
            "-->\n"
            "</style>\n"
            "</head><body>\n"
            "<h3><br>");
    out.put(escaped);
    out.put("</h3>\n");
}

void write_error_page_footer(outstream& out) {
    out.put("<p><hr noshade size=1>");
    out.put(server_banner);
    out.put(" at ");
    out.put(server_host_name());
    // The port is shown only when it differs from 8080, e.g. 8081 adds ":8081".
    if (server_port() != 8080) out.putf(":%d", server_port());
    out.put("</p>\n</body></html>\n");
}

}  // namespace qs

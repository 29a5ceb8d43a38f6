#pragma once
// One HTTP request and its response state on a client connection.
//
// The main program hands this very object to the plug-ins, which read it and
// answer through their own copy of the member functions: the member order and
// types are part of the plug-in interface and must stay identical in every
// library. Add member functions freely; never add, remove or reorder data
// members without rebuilding every plug-in.
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/errors.h"
#include "base/ipaddress.h"
#include "base/stream.h"
#include "base/textmap.h"
#include "util/url.h"

namespace qs {

// Owned per-request data of a handler (nothing in this system sets it).
class handler_data_base {
public:
    virtual ~handler_data_base() = default;
};

enum request_state { state_read = 0, state_write = 1, state_wait = 2 };
enum http_version { http_0_9 = 0, http_1_0 = 1, http_1_1 = 2, http_1_x = 3 };
enum http_method { method_get = 0, method_head = 1 };

extern const char* const server_banner;  // "Quillstream/1.0 (Win32)"

class http_request;
// What answers a parsed request: it ends a response by throwing ehttp, or by
// returning once the whole answer is written (keep_alive and status set).
using request_dispatcher = void (*)(http_request& request);

class http_request {
public:
    http_request(instream* input, outstream* output, ipaddress client_address);
    ~http_request();
    http_request(const http_request&) = delete;
    http_request& operator=(const http_request&) = delete;

    // --- data members: shared layout, see above ---
    datetime start_time;
    int status;
    int state;
    instream* input;
    outstream* output;
    ipaddress client_address;
    int version;
    int method;
    std::string method_text;
    bool keep_alive;
    datetime if_modified_since;
    std::string request_line;
    std::string uri;
    std::string host;
    std::string referer;
    bool has_range;
    int range_start;
    int range_end;
    textmap headers;
    url_parts url;
    std::vector<std::string> path_components;
    handler_data_base* handler_data;
    std::string location;
    int header_size;
    // The page template being rendered piecewise (pages/template_engine.h).
    std::ifstream template_file;
    std::string template_path;
    std::string template_dir;
    std::string pending_text;
    // Internal redirects taken so far by this request, counted across modules
    // (every module sees this object) so a redirect loop ends in an error.
    int redirect_depth;
    // The link (a local URI, without its token) whose one-use page token
    // this request brought, taken at its first dispatch
    // (pages/change_guard.h): proof, across its internal redirects, that it
    // comes from a page of this server. "" when none.
    std::string token_link;

    // --- responses ---
    void reset_for_next_request();
    void write_header_line(const char* name, const char* value);
    void write_header_text(const char* name, const std::string& value);
    void write_content_type(const char* type);
    void write_content_length(int length);
    // The status line and the headers of every answer. No page of another
    // site may show the answer in a frame, where a click meant for that page
    // would land on ours: this server's own pages may (a skin may frame
    // them), or, for an answer whose link acts at once, none.
    enum class framed_by { own_pages, nobody };
    void write_response_head(int code, const char* reason, framed_by frames = framed_by::own_pages);
    void close_header_block();
    [[noreturn]] void finish_response();
    [[noreturn]] void drop_connection();
    void begin_html_page();
    [[noreturn]] void send_error_page(bool close_connection, int code, const char* reason,
                                      const std::string& message);
    // The format takes exactly one %s, filled with the argument; it is always a
    // literal of the program, never outside text.
    [[noreturn]] void send_error_page_fmt(bool close_connection, int code, const char* reason,
                                          const char* format, const std::string& argument);
    [[noreturn]] void send_not_found();
    [[noreturn]] void send_forbidden();
    [[noreturn]] void send_index_forbidden();
    [[noreturn]] void send_redirect(const std::string& new_location);
    // 303: the answer to a request that changed something is the page at
    // that location, which a reload asks for again without changing anything;
    // never cached.
    [[noreturn]] void send_see_other(const std::string& new_location);
    [[noreturn]] void send_not_modified();
    [[noreturn]] void send_bad_request();
    [[noreturn]] void send_method_not_allowed(const char* allowed);
    [[noreturn]] void send_uri_too_long();
    [[noreturn]] void send_overloaded();

    // --- parsing of the request line and headers ---
    // Each returns with the fields filled or ends the response (400, 405,
    // 414, or the connection dropped without an answer).
    void read_token(std::string& out, const char_set& set);
    void read_uri_token(std::string& out);
    void read_request_method();
    void parse_uri_and_version();
    void read_header(std::string& name, std::string& value);
    void read_request_headers();
    // Cracks `uri` (with `host` unless it is absolute) into `url` and
    // `path_components`; pages call it again after rewriting `uri`.
    void parse_request_uri();

    // --- request cycle ---
    // Serves exactly one request on the request's streams: parses it, then
    // hands it to `dispatch` (the page engine's dispatch_request, which the
    // program gives the accept loop). An `overloaded` connection gets the 503
    // page without its request being read. `before_dispatch`, when set, runs
    // once the request is parsed and accepted, just before it is dispatched.
    void serve_request(request_dispatcher dispatch, bool overloaded = false,
                       const std::function<void()>& before_dispatch = nullptr);
};

void write_error_page_head(outstream& out, const std::string& title);
void write_error_page_footer(outstream& out);

}  // namespace qs

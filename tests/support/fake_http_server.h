#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: it answers scripted replies
// per path and records every request it got. Stands in for VLC's HTTP
// interface, the CD database, lyrics, weather and TV-listings sites.
//
//   qs::test::fake_http_server server;            // any free port
//   server.on("/requests/status.xml", fake_response(200, "<root/>"));
//   ... point the code at server.url("/...") or server.port() ...
//   auto seen = server.requests();                // method, target, headers
//
// Thread-safe: scripts may change and requests may be read while clients talk
// to it. The destructor (or stop()) ends every connection and joins its threads.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace qs::test {

// Built with chained setters:
//   fake_response(302).header("Location", "/b")
//   fake_response(200, "<xml/>").after(3s)
struct fake_response {
    fake_response(int code = 200, std::string text = "") : status(code), body(std::move(text)) {}
    fake_response& header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    fake_response& after(std::chrono::milliseconds wait) {
        delay = wait;
        return *this;
    }
    fake_response& then_after(std::chrono::milliseconds wait, std::string tail) {
        late_delay = wait;
        late_body = std::move(tail);
        return *this;
    }
    static fake_response raw_bytes(std::string bytes) { return raw_in_parts({std::move(bytes)}, {}); }
    // The parts one after the other, `gap` apart: a reply split over several
    // TCP segments.
    static fake_response raw_in_parts(std::vector<std::string> parts, std::chrono::milliseconds gap) {
        fake_response r;
        r.raw = std::move(parts);
        r.raw_gap = gap;
        return r;
    }
    // After the raw bytes, keep the connection open and silent until the
    // client closes it.
    fake_response& then_hold() {
        hold_open = true;
        return *this;
    }
    // After the raw bytes, send chunk again and again, gap apart, until the
    // client closes the connection.
    fake_response& then_repeat(std::string chunk, std::chrono::milliseconds gap) {
        repeat_chunk = std::move(chunk);
        repeat_gap = gap;
        return *this;
    }
    static fake_response dropped() {
        fake_response r;
        r.drop = true;
        return r;
    }

    int status = 200;
    std::string reason;  // empty: the usual phrase of the status
    // Sent in this order. Content-Length is added unless given here.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Wait this long before anything of the answer is sent.
    std::chrono::milliseconds delay{0};
    // After the head and body, wait late_delay and send late_body; the
    // Content-Length covers both, so a client that gives up in between has
    // received only body.
    std::chrono::milliseconds late_delay{0};
    std::string late_body;
    // When not empty, these bytes are sent as they are in place of a built
    // answer (after delay), raw_gap between parts; then the connection is
    // closed, held open or fed with repeat_chunk.
    std::vector<std::string> raw;
    std::chrono::milliseconds raw_gap{0};
    bool hold_open = false;
    std::string repeat_chunk;
    std::chrono::milliseconds repeat_gap{0};
    // Close the connection without answering at all (after delay).
    bool drop = false;
};

struct recorded_request {
    std::string method;
    std::string target;   // as sent: path with query
    std::string version;  // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The request line and headers exactly as received, with the blank line.
    std::string raw_head;

    // Value of the first header of that name (any case), "" when absent.
    std::string header(std::string_view name) const;
    // The target without its query.
    std::string path() const;
    // The text after the first '?', "" when there is none.
    std::string query() const;
};

class fake_http_server;
// The settings section that lets outside fetches reach a test site on this
// machine (Security/RelayHost, by address and port), to put in the settings
// file's root.
std::string relay_host_setting(const fake_http_server& site);

// A TCP port on 127.0.0.1 kept for one test: a socket bound to it (with
// SO_REUSEADDR) that never listens. While it lives the system gives the
// number to nobody else, neither to a bind to port 0 nor to an outgoing
// connection, so tests run side by side never share it; a server that binds
// with SO_REUSEADDR (ours, VLC, fake_http_server) may still listen there, and
// where none does, a connection is refused.
class reserved_port {
public:
    reserved_port();
    ~reserved_port();
    reserved_port(const reserved_port&) = delete;
    reserved_port& operator=(const reserved_port&) = delete;

    int number() const { return number_; }
    std::string text() const { return std::to_string(number_); }

private:
    int fd_ = -1;
    int number_ = 0;
};
// A socket connected to 127.0.0.1:port, -1 when nothing accepts there.
int connect_to_loopback(int port);

class fake_http_server {
public:
    using handler = std::function<fake_response(const recorded_request&)>;

    // Port 0 takes any free port; throws std::runtime_error when it cannot listen.
    explicit fake_http_server(int port = 0);
    ~fake_http_server();
    fake_http_server(const fake_http_server&) = delete;
    fake_http_server& operator=(const fake_http_server&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(std::string_view path = "/") const;

    // The answer for a target: an exact match of the whole target (with its
    // query) wins, then a match of the path without query, then the handler,
    // then the fallback (404 "Not Found" unless set).
    void on(const std::string& target, fake_response response);
    // Answers for successive requests to that target; the last one repeats.
    void on_sequence(const std::string& target, std::vector<fake_response> responses);
    void set_handler(handler h);
    void set_fallback(fake_response response);
    void clear_scripts();

    std::vector<recorded_request> requests() const;
    size_t request_count() const;
    void clear_requests();
    // Waits until at least count requests arrived; false when time ran out.
    bool wait_for_requests(size_t count, std::chrono::milliseconds timeout) const;
    // Number of TCP connections accepted so far.
    int connection_count() const;

    // Closes the listener and every connection; waits for all threads.
    void stop();

private:
    void accept_loop();
    void serve_connection(int fd);
    void send_raw(int fd, const fake_response& response);
    fake_response answer_for(const recorded_request& request);
    bool pause(std::chrono::milliseconds time);  // false when stopping

    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    int port_ = 0;
    bool stopping_ = false;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    std::vector<int> client_fds_;
    std::map<std::string, std::vector<fake_response>> scripts_;
    std::map<std::string, size_t> script_positions_;
    handler handler_;
    fake_response fallback_;
    std::vector<recorded_request> requests_;
    int connections_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
};

}  // namespace qs::test

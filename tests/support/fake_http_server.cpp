/*
 * Runs a small HTTP/1.1 server on the loopback address. The constructor binds and listens, then
 * starts an acceptor thread that polls the listening socket together with a wake pipe and starts
 * one worker thread per accepted connection. Each worker reads request heads and bodies into a
 * buffer and records each request. It picks an answer by exact target, then by path, then from the
 * handler, then from the fallback, and writes it, possibly after delays or as raw bytes. Scripts,
 * recorded requests, counters and the client socket list share one mutex. stop() joins the
 * acceptor before the workers, because only the acceptor adds workers.
 */
#include "support/fake_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/textmap.h"

namespace qs::test {

namespace {

// Codes not listed get the placeholder phrase "Status", so a test that needs a particular phrase
// sets reason on the response.
const char* reason_phrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// Port 0 leaves the choice to bind; both port and address are converted to network byte order.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Loops because send may write only part of the data. MSG_NOSIGNAL turns a write to a peer that
// already closed into an error instead of SIGPIPE, so a client that hangs up early ends only the
// worker and not the test process.
bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

// Leading blanks and tabs are cut, and trailing ones together with '\r'. For example, "  gzip\r"
// gives "gzip", and an all-blank text gives "".
std::string trim(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

// Splits the request line at its first and last space, so "GET /a?b HTTP/1.1" gives method "GET",
// target "/a?b" and version "HTTP/1.1". With only one space, "GET /a" leaves version empty, which
// serve_connection treats as a client that closes. Fails only when the line has no space, and
// skips header lines without a colon.
bool parse_head(const std::string& head, recorded_request& request) {
    size_t line_end = head.find("\r\n");
    std::string_view line = std::string_view(head).substr(0, line_end);
    size_t first = line.find(' ');
    size_t last = line.rfind(' ');
    if (first == std::string_view::npos) return false;
    request.method = std::string(line.substr(0, first));
    if (last == first) {
        request.target = std::string(line.substr(first + 1));
    } else {
        request.target = std::string(line.substr(first + 1, last - first - 1));
        request.version = std::string(line.substr(last + 1));
    }
    // The head passed in stops before the blank line, so the last header has no CRLF and end falls
    // on head.size().
    size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string_view header = std::string_view(head).substr(pos, end - pos);
        size_t colon = header.find(':');
        if (colon != std::string_view::npos) {
            request.headers.emplace_back(trim(header.substr(0, colon)),
                                         trim(header.substr(colon + 1)));
        }
        pos = end + 2;
    }
    return true;
}

}  // namespace

// The first header with a matching name in any case wins, so later duplicates are never returned.
std::string recorded_request::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equal_ignoring_case(key, name)) return value;
    }
    return {};
}

// With no '?', find gives npos and substr returns the whole target.
std::string recorded_request::path() const { return target.substr(0, target.find('?')); }

std::string recorded_request::query() const {
    size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

std::string relay_host_setting(const fake_http_server& site) {
    return "<Security><RelayHost>127.0.0.1:" + std::to_string(site.port()) + "</RelayHost></Security>";
}

// Binds port 0 and never listens, which holds the number the system picked. getsockname then reads
// that number back.
reserved_port::reserved_port() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket() failed");
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd_);
        throw std::runtime_error("cannot reserve a port");
    }
    number_ = ntohs(address.sin_port);
}

reserved_port::~reserved_port() { ::close(fd_); }

// A blocking connect; on refusal the socket is closed so no descriptor leaks.
int connect_to_loopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in peer = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The fallback is set first so set_fallback can replace it. If pipe2 fails, the listening socket
// is closed before throwing.
fake_http_server::fake_http_server(int port) {
    fallback_.status = 404;
    fallback_.body = "not found";
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("socket() failed");
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = loopback(port);
    socklen_t size = sizeof address;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd_, 64) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        int error = errno;
        ::close(listen_fd_);
        throw std::runtime_error(std::string("fake HTTP server cannot listen: ") +
                                 std::strerror(error));
    }
    port_ = ntohs(address.sin_port);
    // stop() writes one byte to this pipe and nobody reads it, so it stays readable and every poll
    // in the acceptor and the workers returns.
    if (::pipe2(wake_pipe_, O_CLOEXEC) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("pipe2() failed");
    }
    // Started last, once every descriptor the loop polls is open.
    acceptor_ = std::thread([this] { accept_loop(); });
}

fake_http_server::~fake_http_server() { stop(); }

std::string fake_http_server::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void fake_http_server::on(const std::string& target, fake_response response) {
    on_sequence(target, {std::move(response)});
}

// Replacing a script resets its position, so the sequence starts again from its first answer. An
// empty list removes the target, so its requests fall through to the handler or the fallback.
void fake_http_server::on_sequence(const std::string& target,
                                   std::vector<fake_response> responses) {
    std::lock_guard lock(mutex_);
    if (responses.empty()) {
        scripts_.erase(target);
    } else {
        scripts_[target] = std::move(responses);
    }
    script_positions_.erase(target);
}

void fake_http_server::set_handler(handler h) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(h);
}

void fake_http_server::set_fallback(fake_response response) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(response);
}

void fake_http_server::clear_scripts() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
    script_positions_.clear();
    // The handler goes too, but the fallback and the recorded requests stay.
    handler_ = nullptr;
}

std::vector<recorded_request> fake_http_server::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t fake_http_server::request_count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void fake_http_server::clear_requests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// changed_ is notified after each recorded request and by stop().
bool fake_http_server::wait_for_requests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

int fake_http_server::connection_count() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// stopping_ makes a second call, such as the destructor after an explicit stop, return before
// closing the descriptors again. Shutting the client sockets makes their pending reads end and
// later sends fail.
void fake_http_server::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        for (int fd : client_fds_) ::shutdown(fd, SHUT_RDWR);
    }
    // Wakes every pause() so delayed answers give up at once.
    changed_.notify_all();
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(wake_pipe_[1], &byte, 1);
    if (acceptor_.joinable()) acceptor_.join();
    // The acceptor has ended: no worker is added any more.
    for (auto& worker : workers_) worker.join();
    workers_.clear();
    ::close(listen_fd_);
    ::close(wake_pipe_[0]);
    ::close(wake_pipe_[1]);
}

bool fake_http_server::pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, time, [&] { return stopping_; });
    return !stopping_;
}

void fake_http_server::accept_loop() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        // No timeout: only a connection or the wake pipe ends the wait, and a poll error other
        // than EINTR ends the loop.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        // A failed accept just polls again.
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        // Checked under the same lock stop() sets stopping_ under, so no connection accepted after
        // stop begins gets a worker.
        if (stopping_) {
            ::close(fd);
            return;
        }
        ++connections_;
        client_fds_.push_back(fd);
        workers_.emplace_back([this, fd] { serve_connection(fd); });
    }
}

// Positions are kept per matched key, so "/a?x" and "/a" count separately. min keeps the last
// answer: with two answers, requests 1 to 4 get answers 0, 1, 1, 1. The handler is copied and
// called outside the lock, so it may call the server's locking methods without a deadlock.
fake_response fake_http_server::answer_for(const recorded_request& request) {
    handler h;
    {
        std::lock_guard lock(mutex_);
        auto it = scripts_.find(request.target);
        if (it == scripts_.end()) it = scripts_.find(request.path());
        if (it != scripts_.end()) {
            size_t& position = script_positions_[it->first];
            const fake_response& response = it->second[std::min(position, it->second.size() - 1)];
            ++position;
            return response;
        }
        if (!handler_) return fallback_;
        h = handler_;
    }
    return h(request);
}

// Raw parts are sent raw_gap apart; a pause cut short by stop, or a failed send, ends the answer.
void fake_http_server::send_raw(int fd, const fake_response& response) {
    for (size_t i = 0; i < response.raw.size(); ++i) {
        if (i > 0 && !pause(response.raw_gap)) return;
        if (!send_all(fd, response.raw[i])) return;
    }
    if (!response.repeat_chunk.empty()) {
        while (pause(response.repeat_gap) && send_all(fd, response.repeat_chunk)) {
        }
    } else if (response.hold_open) {
        // Until the client closes its side (or the server stops).
        char chunk[4096];
        // Ends when recv reports the client's close or an error, or when the wake pipe is
        // readable.
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
            int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || fds[1].revents || ::recv(fd, chunk, sizeof chunk, 0) <= 0) return;
        }
    }
}

void fake_http_server::serve_connection(int fd) {
    std::string buffer;
    // Reads more bytes into the buffer; false at the end of the stream or at stop.
    auto fill = [&]() -> bool {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        for (;;) {
            int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || fds[1].revents) return false;
            break;
        }
        char chunk[8192];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, size_t(n));
        return true;
    };

    // Loops to serve several requests over one kept-alive connection.
    for (;;) {
        size_t head_end;
        while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
            // Gives up on a head larger than 1 MiB with no blank line yet, or when the stream
            // ends.
            if (buffer.size() > 1 << 20 || !fill()) goto done;
        }
        recorded_request request;
        if (!parse_head(buffer.substr(0, head_end), request)) break;
        request.raw_head = buffer.substr(0, head_end + 4);
        buffer.erase(0, head_end + 4);
        // atol of a missing header is 0, so there is no body; a negative length also leaves the
        // body empty.
        long length = std::atol(request.header("Content-Length").c_str());
        while (long(buffer.size()) < length) {
            if (!fill()) goto done;
        }
        if (length > 0) {
            request.body = buffer.substr(0, size_t(length));
            buffer.erase(0, size_t(length));
        }
        // Any version other than exactly "HTTP/1.1", including an empty one, counts as a closing
        // client.
        bool client_closes = equal_ignoring_case(request.header("Connection"), "close") ||
                             request.version != "HTTP/1.1";
        // The answer is chosen before the request is stored, so a handler calling requests() does
        // not yet see the current request.
        fake_response response = answer_for(request);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        changed_.notify_all();

        if (response.delay.count() > 0 && !pause(response.delay)) break;
        if (response.drop) break;
        // Raw answers always end the connection once send_raw returns.
        if (!response.raw.empty()) {
            send_raw(fd, response);
            break;
        }
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                           (response.reason.empty() ? reason_phrase(response.status)
                                                    : response.reason) +
                           "\r\n";
        bool has_length = false;
        for (const auto& [name, value] : response.headers) {
            head += name + ": " + value + "\r\n";
            if (equal_ignoring_case(name, "Content-Length")) has_length = true;
        }
        // Counts both parts: body "ab" and late_body "cde" give 5. A HEAD request gets the same
        // length but no body bytes.
        if (!has_length) {
            head += "Content-Length: " +
                    std::to_string(response.body.size() + response.late_body.size()) + "\r\n";
        }
        if (client_closes) head += "Connection: close\r\n";
        head += "\r\n";
        if (request.method != "HEAD") head += response.body;
        if (!send_all(fd, head)) break;
        // Entered also when only late_delay is set, so the pause happens even with nothing more to
        // send.
        if (!response.late_body.empty() || response.late_delay.count() > 0) {
            if (!pause(response.late_delay)) break;
            if (request.method != "HEAD" && !send_all(fd, response.late_body)) break;
        }
        if (client_closes) break;
    }
// Removes the descriptor from client_fds_ under the lock before closing it, so stop() never shuts
// down a number that was closed and reused.
done:
    std::lock_guard lock(mutex_);
    std::erase(client_fds_, fd);
    ::close(fd);
}

}  // namespace qs::test

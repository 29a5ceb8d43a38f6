#pragma once
// Drives the real server through sockets on 127.0.0.1: an in-process server on
// its own thread, run in a temporary program folder, and a raw client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/host_name.h"
#include "program/http_server.h"
#include "server/connection_thread.h"
#include "server/server_state.h"
#include "support/current_folder.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/temp_folder.h"
#include "util/settings.h"

namespace qs::test {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// Blanks the value of the Date header, the one part of an answer that varies.
inline std::string mask_date(std::string text) {
    for (size_t at = text.find("\r\nDate: "); at != std::string::npos; at = text.find("\r\nDate: ", at + 1)) {
        size_t value = at + 8, end = text.find("\r\n", value);
        if (end != std::string::npos) text.replace(value, end - value, "*");
    }
    return text;
}

// A raw TCP client.
class raw_client {
public:
    explicit raw_client(int port, const char* source = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (source) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, source, &local.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
                throw std::runtime_error("bind to source address failed");
        }
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0)
            throw std::runtime_error("connect failed");
    }
    // Connects to [::1]; throws when the system or the server has no IPv6.
    struct over_ipv6 {};
    raw_client(int port, over_ipv6) {
        fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 peer{};
        peer.sin6_family = AF_INET6;
        peer.sin6_port = htons(uint16_t(port));
        peer.sin6_addr = in6addr_loopback;
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0)
            throw std::runtime_error("connect to [::1] failed");
    }
    ~raw_client() { close(); }
    raw_client(const raw_client&) = delete;
    raw_client& operator=(const raw_client&) = delete;

    void send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += size_t(n);
        }
    }
    // Everything until the server closes (or the time runs out: the limits
    // only bound a failure, so they are wide).
    std::string read_all(std::chrono::milliseconds limit = 30s) {
        std::string data;
        auto until = steady::now() + limit;
        while (wait_readable(until)) {
            char buffer[8192];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            data.append(buffer, size_t(n));
        }
        return data;
    }
    // Exactly n bytes, or fewer when the server closes first.
    std::string read_exactly(size_t n, std::chrono::milliseconds limit = 30s) {
        std::string data;
        auto until = steady::now() + limit;
        while (data.size() < n && wait_readable(until)) {
            std::string buffer(n - data.size(), '\0');
            ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (got <= 0) {
                closed_ = true;
                break;
            }
            data.append(buffer.data(), size_t(got));
        }
        return data;
    }
    // Headers, then a body of the Content-Length given (none without one).
    std::string read_response() {
        std::string data;
        while (data.find("\r\n\r\n") == std::string::npos) {
            std::string more = read_exactly(1);
            if (more.empty()) return data;
            data += more;
        }
        size_t length = data.find("\r\nContent-Length: ");
        if (length != std::string::npos) data += read_exactly(std::stoul(data.substr(length + 18)));
        return data;
    }
    bool closed() const { return closed_; }
    int fd() const { return fd_; }
    // Ends the connection with a reset rather than a normal close.
    void reset() {
        linger l{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close();
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    bool wait_readable(steady::time_point until) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - steady::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, int(left)) > 0;
    }

    int fd_ = -1;
    bool closed_ = false;
};

// The server, started in a fresh temporary program folder on a port reserved
// for it and stopped (quit requested, run_server waited for) at the end.
class running_server {
public:
    // settings_at_start, when given, is the settings file the server starts
    // with: what the process reads once (Security/AuthIP) is read from it.
    explicit running_server(const std::string& settings_at_start = "") {
        if (!settings_at_start.empty()) folder.write(settings_file, settings_at_start);
        port = reserved_.number();
        setenv("QS_HTTP_PORT", std::to_string(port).c_str(), 1);
        content_root = ".";
        clear_quit_request();
        thread_ = std::thread([this] { server_.run_server(); });
        if (!eventually([this] { return accepts(); }))
            throw std::runtime_error("server did not start");
        // Start from no live connection: the probe's has ended.
        eventually([] { return live_client_count == 0; });
    }
    ~running_server() { stop(); }
    // Requests a quit and waits for run_server.
    void stop() {
        if (!thread_.joinable()) return;
        request_quit();
        thread_.join();
    }
    // Waits for run_server to return by itself (after a /quit).
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    std::string log() const { return temp_folder::read(folder.path("Quillstream.log")); }
    // "<host>:<port>" as the error-page footer shows it.
    std::string footer_host() const { return get_host_name() + ":" + std::to_string(port); }

    temp_folder folder;
    int port = 0;

private:
    // Serving, not just listening: the port opens before the plug-ins load,
    // and the kernel queues a connection meanwhile. The server's close of an
    // empty connection shows its start-up is over, so a test that copies a
    // plug-in in next never meets a load of the same file.
    bool accepts() {
        try {
            raw_client probe(port);
            ::shutdown(probe.fd(), SHUT_WR);
            probe.read_all();
            return probe.closed();
        } catch (const std::runtime_error&) {
            return false;
        }
    }

    reserved_port reserved_;
    scoped_current_folder inside_{folder.path()};
    http_server server_;
    std::thread thread_;
};

// The error page the server writes, built here independently.
inline std::string error_body(const std::string& title, const std::string& message, const std::string& host) {
    return "<html><head>\n<title>" + title +
           "</title>\n<style type=text/css>\n<!--\n"
           "body{font-family:Verdana,sans-serif;font-size:9pt}\n"
           "h3{font-size:13pt}\n"
           "pre{font-family:Courier New,cour}\n"
           "-->\n</style>\n</head><body>\n<h3><br>" +
           title + "</h3>\n<p>" + message + "</p>\n<p><hr noshade size=1>Quillstream/1.0 (Win32) at " + host +
           "</p>\n</body></html>\n";
}

}  // namespace qs::test

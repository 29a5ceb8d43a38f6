/*
 * Listens on a Unix socket path and serves one client at a time on a background thread. For each
 * client it sends the greeting, reads until the client closes, and stores the whole text as one
 * entry. received() and wait_for_connections read that list under the lock, and lines() splits
 * each entry at CRLF.
 */
#include "support/fake_rc_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace qs::test {

fake_rc_socket::fake_rc_socket(const std::string& path, std::string greeting)
    : path_(path), greeting_(std::move(greeting)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating null, hence the >= check.
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("RC socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0)
        throw std::runtime_error("cannot listen on " + path);
    thread_ = std::thread([this] { run(); });
}

// Shutting down the listening socket makes the blocked accept fail, so run() returns and the join
// can finish.
fake_rc_socket::~fake_rc_socket() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
    ::unlink(path_.c_str());
}

void fake_rc_socket::run() {
    for (;;) {
        int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        ::send(client, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
        std::string text;
        char buffer[256];
        ssize_t n;
        while ((n = ::recv(client, buffer, sizeof buffer, 0)) > 0) text.append(buffer, size_t(n));
        ::close(client);
        std::lock_guard guard(lock_);
        received_.push_back(std::move(text));
        changed_.notify_all();
    }
}

std::vector<std::string> fake_rc_socket::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

bool fake_rc_socket::wait_for_connections(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, limit, [&] { return received_.size() >= count; });
}

// Only text ending in CRLF becomes a line; a trailing part without CRLF is dropped.
std::vector<std::string> fake_rc_socket::lines() const {
    std::vector<std::string> out;
    for (const std::string& text : received()) {
        size_t start = 0, end;
        while ((end = text.find("\r\n", start)) != std::string::npos) {
            out.push_back(text.substr(start, end - start));
            start = end + 2;
        }
    }
    return out;
}

}  // namespace qs::test

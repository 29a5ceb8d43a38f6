/*
 * Wraps one TCP socket for the CD database client. connect resolves the host, asks outside_refusal
 * about each address, and tries the permitted addresses in turn with a bounded non-blocking
 * connect, keeping the reason for the last refusal. Once fd_ is open, send_all, wait_readable and
 * receive work on it, and each retries calls that a signal interrupted. close resets fd_ to -1;
 * connect calls it first and the destructor calls it, so one object can be reconnected.
 */
#include "cddb_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "util/outside_fetch.h"

namespace qs {

namespace {

// Non-blocking connect bounded by the time-out, then back to blocking.
bool connect_bounded(int fd, const sockaddr* address, socklen_t size, int timeout_ms) {
    const int flags = ::fcntl(fd, F_GETFL);
    // The socket is made non-blocking so connect returns at once and the wait below can be bounded
    // by timeout_ms.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    if (::connect(fd, address, size) != 0) {
        // EINPROGRESS means the connection is under way; any other error fails this address.
        if (errno != EINPROGRESS) return false;
        pollfd waiting{fd, POLLOUT, 0};
        int ready;
        // A signal restarts the wait with the whole time-out again.
        do ready = ::poll(&waiting, 1, timeout_ms);
        while (ready < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        // Zero from poll is the time-out. Writability alone does not prove success, so SO_ERROR
        // decides whether the finished attempt connected.
        if (ready <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
    }
    // The saved flags are restored so later send and recv block as usual.
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

}  // namespace

bool cddb_socket::connect(const std::string& host, int port, int timeout_ms,
                          const std::vector<std::string>& allowed_hosts) {
    // Any previous connection is closed and the last refusal forgotten before the new lookup.
    close();
    refusal_.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port goes in as decimal digits, so no service-name lookup is made.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return false;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // A refused address is skipped, and its reason replaces any earlier one, so refusal_ holds
        // the last.
        if (std::string refused = outside_refusal(host, port, a->ai_addr, allowed_hosts); !refused.empty()) {
            refusal_ = std::move(refused);
            continue;
        }
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) continue;
        // On success the loop stops with fd_ open; otherwise close resets fd_ to -1 and the next
        // address is tried.
        if (connect_bounded(fd_, a->ai_addr, a->ai_addrlen, timeout_ms)) break;
        close();
    }
    ::freeaddrinfo(found);
    return fd_ >= 0;
}

bool cddb_socket::send_all(const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::send(fd_, data, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes sent counts as failure too, so the loop cannot spin without progress.
        if (n <= 0) return false;
        data += n;
        left -= size_t(n);
    }
    return true;
}

int cddb_socket::wait_readable(int timeout_ms) {
    pollfd waiting{fd_, POLLIN, 0};
    for (;;) {
        int ready = ::poll(&waiting, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        return ready < 0 ? -1 : ready > 0 ? 1 : 0;
    }
}

long cddb_socket::receive(char* buffer, size_t size) {
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n < 0 && errno == EINTR) continue;
        return long(n);
    }
}

void cddb_socket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace qs

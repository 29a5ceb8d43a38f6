#include "net/socket_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qs {

namespace {

// Gathered output is sent once it reaches this size; larger writes go straight out.
constexpr size_t output_buffer_size = 8192;
// How long a closing connection waits for the peer to close its side.
constexpr int linger_ms = 5000;

[[noreturn]] void throw_errno(const char* what) {
    throw estream(std::string(what) + ": " + std::strerror(errno));
}

int remaining_ms(socket_stream::clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - socket_stream::clock::now());
    return left.count() <= 0 ? 0 : int(std::min<int64_t>(left.count(), 1 << 30));
}

}  // namespace

socket_stream::socket_stream(int fd) : fd_(fd) {
    // Blocking, with the kernel's time-outs: one call per read or write.
    int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    fcntl(fd_, F_SETFD, FD_CLOEXEC);
    int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    set_timeout(timeout_ms_);
    out_.reserve(output_buffer_size);
}

void socket_stream::set_timeout(int ms) {
    timeout_ms_ = ms;
    apply_send_wait();
}

void socket_stream::set_minimum_rate(int64_t bytes_per_second, std::chrono::milliseconds window) {
    pace_.restart(bytes_per_second, window);
    apply_send_wait();
}

// One send waits at most the time-out, and no longer than the pace is worth
// checking: a peer that takes no byte for the time-out is gone, one that takes
// too few is too slow; either way its connection ends rather than hold a thread.
void socket_stream::apply_send_wait() {
    int wait = timeout_ms_;
    auto check = std::chrono::duration_cast<std::chrono::milliseconds>(pace_.check_interval()).count();
    if (check > 0) wait = int(std::min<int64_t>(wait, check));
    wait = std::max(wait, 1);
    if (wait == send_wait_ms_) return;
    timeval send_timeout{wait / 1000, (wait % 1000) * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
    send_wait_ms_ = wait;
}

socket_stream::~socket_stream() { release_fd(); }

void socket_stream::release_fd() {
    std::lock_guard<std::mutex> lock(fd_lock_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    open_ = false;
}

void socket_stream::shutdown_from_outside(int how) {
    std::lock_guard<std::mutex> lock(fd_lock_);
    if (fd_ >= 0) ::shutdown(fd_, how);
}

void socket_stream::set_receive_wait(int ms) {
    ms = std::max(ms, 1);  // 0 would mean no time-out at all
    if (ms == receive_wait_ms_) return;
    timeval wait{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    receive_wait_ms_ = ms;
}

// One blocking receive into the empty buffer: false on time-out.
bool socket_stream::receive() {
    while (true) {
        ssize_t n = ::recv(fd_, in_, sizeof in_, 0);
        if (n > 0) {
            in_pos_ = 0;
            in_end_ = size_t(n);
            return true;
        }
        if (n == 0) {
            eof_ = true;
            return true;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
        throw_errno("recv");
    }
}

bool socket_stream::fill() {
    if (in_pos_ < in_end_) return true;
    if (eof_ || !open_) return false;
    if (clock::now() >= deadline_) throw estream("Timed out waiting for the client");
    // No read may outlast the request's deadline.
    set_receive_wait(std::min(timeout_ms_, remaining_ms(deadline_)));
    if (!receive()) throw estream("Timed out waiting for the client");
    return !eof_;
}

int socket_stream::get() {
    if (!fill()) return -1;
    return static_cast<unsigned char>(in_[in_pos_++]);
}

int socket_stream::peek() {
    if (!fill()) return -1;
    return static_cast<unsigned char>(in_[in_pos_]);
}

size_t socket_stream::read(char* buffer, size_t size) {
    if (size == 0 || !fill()) return 0;
    size_t n = std::min(size, in_end_ - in_pos_);
    std::memcpy(buffer, in_ + in_pos_, n);
    in_pos_ += n;
    return n;
}

bool socket_stream::wait_for_data(int timeout_ms) {
    if (in_pos_ < in_end_ || eof_ || !open_) return true;
    set_receive_wait(timeout_ms);
    return receive();
}

template <class Call>
size_t socket_stream::send_step(Call call) {
    auto stalled = clock::duration::zero();
    while (true) {
        auto began = clock::now();
        ssize_t n = call();
        auto waited = clock::now() - began;
        if (n >= 0) {
            if (!pace_.record(n, waited)) throw estream("The client reads too slowly");
            return size_t(n);
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) throw_errno("send");
        if (!pace_.record(0, waited)) throw estream("The client reads too slowly");
        stalled += waited;
        if (stalled >= std::chrono::milliseconds(timeout_ms_)) throw estream("Timed out sending to the client");
    }
}

void socket_stream::send_all(const char* data, size_t size, int flags) {
    while (size > 0) {
        size_t n = send_step([&] { return ::send(fd_, data, size, MSG_NOSIGNAL | flags); });
        if (n == 0) throw estream("send: nothing sent");
        data += n;
        size -= n;
    }
}

void socket_stream::do_write(const char* data, size_t size) {
    if (!open_ || output_ended_) throw estream("Connection closed");
    if (out_.size() + size <= output_buffer_size) {
        out_.append(data, size);
        return;
    }
    flush();
    if (size >= output_buffer_size)
        send_all(data, size, 0);
    else
        out_.append(data, size);
}

int64_t socket_stream::do_write_file(int fd, int64_t offset, int64_t length) {
    if (!open_ || output_ended_) throw estream("Connection closed");
    if (length <= 0) return 0;
    if (out_.size() + size_t(length) <= output_buffer_size) return outstream::do_write_file(fd, offset, length);
    flush_output(true);
    int64_t sent = 0;
    while (sent < length) {
        off_t from = off_t(offset + sent);
        size_t want = size_t(std::min<int64_t>(length - sent, 1 << 30));
        size_t n = send_step([&] { return ::sendfile(fd_, fd, &from, want); });
        if (n == 0) break;  // the file is shorter than it was
        sent += int64_t(n);
    }
    return sent;
}

void socket_stream::flush() { flush_output(false); }

void socket_stream::flush_output(bool more_follows) {
    if (out_.empty() || !open_) return;
    // Cleared first: after a failed send the rest is not tried again.
    std::string pending;
    pending.swap(out_);
    out_.reserve(output_buffer_size);
    send_all(pending.data(), pending.size(), more_follows ? MSG_MORE : 0);
}

void socket_stream::end_output() {
    if (!open_ || output_ended_) return;
    flush();
    output_ended_ = true;
    ::shutdown(fd_, SHUT_WR);
}

void socket_stream::close() {
    if (!open_) return;
    flush();
    ::shutdown(fd_, SHUT_WR);
    auto until = clock::now() + std::chrono::milliseconds(linger_ms);
    char scratch[2048];
    while (true) {
        int wait = remaining_ms(until);
        if (wait <= 0) break;
        set_receive_wait(wait);
        ssize_t n = ::recv(fd_, scratch, sizeof scratch, 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        break;  // closed by the peer, failed, or timed out
    }
    release_fd();
}

void socket_stream::abort() { release_fd(); }

bool socket_stream::peer_closed() {
    std::lock_guard<std::mutex> lock(fd_lock_);
    if (fd_ < 0) return true;
    pollfd p{fd_, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

ipaddress peer_address_of(int fd) {
    ipaddress address;
    read_peer_address(fd, address);
    return address;
}

bool read_peer_address(int fd, ipaddress& address) {
    address = ipaddress{};
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    // An IPv4 client of the dual-stack socket is an IPv4 client.
    if (std::optional<ipaddress> read = address_of(reinterpret_cast<const sockaddr*>(&peer))) address = read->unmapped();
    return true;
}

tcp_listener::~tcp_listener() { close(); }

void tcp_listener::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace {

// Every IPv6 and (mapped) IPv4 address, so that a browser on this PC reaches
// us as [::1] as well as 127.0.0.1; -1 with errno when IPv6 is not there.
int listen_dual_stack(int port) {
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int on = 1, off = 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) {
        ::close(fd);
        errno = EAFNOSUPPORT;
        return -1;
    }
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(uint16_t(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

void tcp_listener::open() {
    int fd = listen_dual_stack(port_);
    if (fd >= 0) {
        fd_ = fd;
        return;
    }
    // A port in use is an error whatever the family; a system without IPv6
    // serves IPv4 alone.
    port_in_use_ = errno == EADDRINUSE;
    if (errno != EAFNOSUPPORT && errno != EADDRNOTAVAIL && errno != EPROTONOSUPPORT)
        throw_errno(("Couldn't bind address [::]:" + std::to_string(port_)).c_str());
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw_errno("Couldn't create socket");
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(uint16_t(port_));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        port_in_use_ = error == EADDRINUSE;
        throw_errno(("Couldn't bind address 0.0.0.0:" + std::to_string(port_)).c_str());
    }
    fd_ = fd;
}

bool tcp_listener::poll(int timeout_ms) {
    if (fd_ < 0) open();
    pollfd p{fd_, POLLIN, 0};
    int n = ::poll(&p, 1, timeout_ms);
    if (n < 0 && errno != EINTR) throw_errno("poll");
    return n > 0;
}

int tcp_listener::accept_connection(int timeout_ms) {
    if (!poll(timeout_ms)) return -1;
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return fd;
    // The client gave up before we took it, or nothing was there after all.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED ||
        errno == EPROTO)
        return -1;
    throw_errno("Couldn't accept a connection");
}

}  // namespace qs

#pragma once
// One TCP connection as the request object's input and output: reads come
// through a small buffer and wait at most a time-out (the kernel's, so a read
// is one call), writes are gathered and sent with MSG_NOSIGNAL, so a header
// and a small body leave in one segment.
#include <chrono>
#include <mutex>
#include <string>

#include "base/ipaddress.h"
#include "base/stream.h"
#include "net/send_pace.h"

namespace qs {

class socket_stream : public instream, public outstream {
public:
    using clock = std::chrono::steady_clock;

    // Takes over a connected socket: non-blocking, TCP_NODELAY, close-on-exec.
    explicit socket_stream(int fd);
    ~socket_stream() override;
    socket_stream(const socket_stream&) = delete;
    socket_stream& operator=(const socket_stream&) = delete;

    // Longest wait of one read, and of sending that makes no progress, for
    // the peer (milliseconds).
    void set_timeout(int ms);
    // From now on, what is sent must reach the client at this average rate
    // over every window of time spent waiting on it, once a first window has
    // passed; a slower client makes the send fail (estream). 0: no minimum.
    void set_minimum_rate(int64_t bytes_per_second, std::chrono::milliseconds window);
    // Reads fail once this moment has passed; no read waits beyond it.
    void set_read_deadline(clock::time_point deadline) { deadline_ = deadline; }
    void clear_read_deadline() { deadline_ = clock::time_point::max(); }

    int get() override;
    int peek() override;
    size_t read(char* buffer, size_t size) override;
    bool wait_for_data(int timeout_ms) override;
    // True when the peer has closed its side and every byte has been read.
    bool at_end() { return peek() < 0; }

    void flush() override;
    // Sends what is left and closes the sending side; the peer sees the end
    // at once. close() still follows.
    void end_output() override;
    bool is_open() const { return open_; }

    // Whether the peer has closed its side or the connection failed, without
    // reading: a box that went away. (A peer that only closed its sending
    // side looks the same; a write to it then still succeeds.)
    bool peer_closed();

    // Sends what is left, closes the sending side and reads until the peer
    // closes too (bounded), so an answer is not lost to a reset caused by
    // input we never read. Throws estream when the final send fails.
    void close();
    // The same without flushing or throwing; used after a failure.
    void abort();

    // From any thread: ends the reading side (how = SHUT_RD) or both; blocked
    // reads and writes of the owning thread return at once.
    void shutdown_from_outside(int how);

protected:
    void do_write(const char* data, size_t size) override;
    // A file goes straight from the page cache to the socket (sendfile); a
    // small one joins the gathered output, so that it leaves with its header.
    int64_t do_write_file(int fd, int64_t offset, int64_t length) override;

private:
    void set_receive_wait(int ms);
    void apply_send_wait();
    bool receive();
    bool fill();
    // Sends what is gathered; with more_follows, tells the kernel that more
    // data comes at once, so a header and the file after it share a segment.
    void flush_output(bool more_follows);
    void send_all(const char* data, size_t size, int flags);
    // Runs one sending call until it passes bytes on (their count), the file
    // it sends from ends (0), or the client is too slow or gone (estream).
    template <class Call>
    size_t send_step(Call call);
    void release_fd();

    int fd_;
    bool open_ = true;
    bool output_ended_ = false;
    bool eof_ = false;
    int timeout_ms_ = 15000;
    int receive_wait_ms_ = 0;  // as set on the socket; 0: never set
    int send_wait_ms_ = 0;     // as set on the socket
    send_pace pace_;
    clock::time_point deadline_ = clock::time_point::max();
    char in_[2048];
    size_t in_pos_ = 0;
    size_t in_end_ = 0;
    std::string out_;
    std::mutex fd_lock_;  // fd_ against shutdown_from_outside
};

// The address of a connected socket's peer (an IPv4 client of the
// dual-stack socket as IPv4; 0.0.0.0 when it has none).
ipaddress peer_address_of(int fd);
// The same; false when the peer is already gone (it reset the connection
// before it was accepted).
bool read_peer_address(int fd, ipaddress& address);

// Listening TCP socket on every local address: IPv6 and IPv4 on one
// dual-stack socket, IPv4 alone where the system has no IPv6.
class tcp_listener {
public:
    tcp_listener() = default;
    ~tcp_listener();
    tcp_listener(const tcp_listener&) = delete;
    tcp_listener& operator=(const tcp_listener&) = delete;

    // Remembers the port; the socket is bound by the first poll.
    void bind_all(int port) { port_ = port; }
    // Binds and listens when not done yet, then waits at most timeout_ms for a
    // connection. Throws estream when binding, listening or accepting fails.
    bool poll(int timeout_ms);
    // A waiting connection's socket, or -1 when none waits.
    int accept_connection(int timeout_ms);
    void close();
    // Whether binding failed because the port is in use (another server, or
    // another copy of this one, listens there).
    bool port_in_use() const { return port_in_use_; }

private:
    void open();

    int port_ = 0;
    int fd_ = -1;
    bool port_in_use_ = false;
};

}  // namespace qs

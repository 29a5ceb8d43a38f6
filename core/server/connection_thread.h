#pragma once
// One thread per client connection, and the table of live connections that
// the about page reads.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/ipaddress.h"
#include "server/http_request.h"

namespace qs {

class socket_stream;

// Connection threads alive, from construction to deletion; changed atomically.
extern std::atomic<int> live_client_count;
// Serial number of the last connection; the first one is 1.
extern std::atomic<int> connection_count;
// How long a kept-alive connection waits for its next request, and how long
// reading one request may take in all (milliseconds). Atomic: tests change
// them while connection threads read them.
extern std::atomic<int> keep_alive_timeout_ms;
extern std::atomic<int> request_read_timeout_ms;
// The least a client must take of a response, on average over every window
// of time the server waits on it (16 KB/s over 30 s): a slower reader is cut
// off rather than hold a connection for hours.
extern std::atomic<int> minimum_send_rate;  // bytes per second
extern std::atomic<int> send_rate_window_ms;

// What another thread may see of a connection: a copy taken under the
// connection's own lock, so it never meets a half-written text.
struct connection_info {
    int serial = 0;
    ipaddress address;
    int state = state_read;
    datetime start_time = 0;
    std::string request_line;
};

class connection_thread {
public:
    // Runs on the accepting thread, which read the peer's address to let it
    // in; counts the thread in live_client_count and decides there whether
    // the connection is one too many. Each request goes to `dispatch`.
    connection_thread(socket_stream* stream, const ipaddress& peer, request_dispatcher dispatch);
    virtual ~connection_thread();
    connection_thread(const connection_thread&) = delete;
    connection_thread& operator=(const connection_thread&) = delete;

    // Starts the thread; it deletes itself when done. On failure the object
    // is deleted here and the connection closed.
    void start();
    connection_info snapshot() const;
    // From any thread (under the list's lock): ends the connection's reading
    // side, or both sides, so a waiting or blocked thread ends quickly.
    void interrupt(int how);

    http_request request;
    socket_stream* client;  // owned
    int serial = 0;

protected:
    virtual void execute();
    virtual void cleanup();

private:
    void run();
    void publish(int state);

    request_dispatcher dispatch_;
    // Over the client limit when accepted: its first request gets the 503
    // page and the connection ends. Clients already served never get it.
    bool overloaded_ = false;
    mutable std::mutex shown_lock_;
    connection_info shown_;
};

// Fixed table of the live connection threads, guarded by a read/write lock.
class connection_thread_list {
public:
    virtual ~connection_thread_list() = default;
    // n empty slots; a second call with the same size keeps the table.
    void reserve(int n);
    void add_thread(connection_thread* thread);
    void remove_thread(connection_thread* thread);
    // Calls f for each live connection under the read lock.
    void for_each(const std::function<void(connection_thread&)>& f) const;
    // Copies of the shown fields of the live connections, in slot order.
    std::vector<connection_info> live_connections() const;
    int capacity() const { return capacity_; }

private:
    mutable std::shared_mutex lock_;
    int capacity_ = 0;
    std::unique_ptr<connection_thread*[]> slots_;
};

extern connection_thread_list connection_threads;

// The program's connections, as the about page of any module shows them
// (process slot qs_process_server_slot): copies of the live ones, and the
// serial number of the last one.
std::vector<connection_info> program_live_connections();
int program_connections_accepted();

// At stop: ends every live connection (first their reading side, so answers
// in progress still go out, then both sides) and waits, at most timeout_ms in
// all, for their threads to end. True when none is left.
bool stop_connections(int timeout_ms);

}  // namespace qs

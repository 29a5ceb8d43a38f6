/*
 * Runs each accepted client connection on its own detached thread and keeps a fixed table of the
 * live ones for status pages and for stopping. A connection_thread is built on the accepting
 * thread, which counts it in live_client_count; start launches run, which serves requests in
 * execute, unlists the thread in cleanup and deletes it, and the destructor lowers the count and
 * wakes stop_connections. Other threads reach a connection only through the table's read lock:
 * snapshot for its shown fields, interrupt to shut its socket. Because a thread leaves the table
 * before its stream is deleted and before the count drops, a count of zero means no listed thread
 * is left.
 */
#include "server/connection_thread.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "net/socket_stream.h"
#include "server/process_slots.h"
#include "server/server_state.h"
#include "util/log.h"

namespace qs {

std::atomic<int> live_client_count{0};
std::atomic<int> connection_count{0};
std::atomic<int> keep_alive_timeout_ms{15000};
std::atomic<int> request_read_timeout_ms{15000};
std::atomic<int> minimum_send_rate{16 * 1024};
std::atomic<int> send_rate_window_ms{30000};
connection_thread_list connection_threads;

// These read this module's own table and counter; the program_ versions below go through the
// object in process slot qs_process_server_slot instead.
std::vector<connection_info> live_connections_here() { return connection_threads.live_connections(); }
int connections_accepted_here() { return connection_count; }

std::vector<connection_info> program_live_connections() {
    return QS_PROGRAM_SLOT(qs_process_server_slot).live_connections();
}
int program_connections_accepted() { return QS_PROGRAM_SLOT(qs_process_server_slot).connections_accepted(); }

namespace {

// Never destroyed: a detached connection thread may still signal the change
// of the count while the program ends.
std::mutex& count_lock = *new std::mutex;
std::condition_variable& count_changed = *new std::condition_variable;
// Set while the server stops: a connection that registers late ends at once.
std::atomic<bool> connections_stopping{false};

// std::_Exit ends the process at once, without atexit handlers or static destructors, so a full or
// inconsistent table stops everything rather than going on.
[[noreturn]] void fatal_error(int code, const char* message) {
    std::fprintf(stderr, "Fatal error %d: %s\n", code, message);
    std::_Exit(1);
}

}  // namespace

connection_thread::connection_thread(socket_stream* stream, const ipaddress& peer, request_dispatcher dispatch)
    : request(stream, stream, peer), client(stream), dispatch_(dispatch) {
    // Incremented before the comparison, so with client_limit 30 the 31st live thread sees 31 > 30
    // and is overloaded, while the 30th is not.
    overloaded_ = ++live_client_count > client_limit;
}

// client is null here after cleanup, so this delete only frees the stream when start failed before
// run.
connection_thread::~connection_thread() {
    delete client;
    {
        // Lowered under count_lock so a waiter in stop_connections cannot test the count between
        // this change and the notify and then miss the wakeup.
        std::lock_guard<std::mutex> lock(count_lock);
        --live_client_count;
    }
    count_changed.notify_all();
}

void connection_thread::start() {
    try {
        // Detached: nothing joins the thread, which deletes its own object at the end of run.
        std::thread([this] { run(); }).detach();
    } catch (const std::system_error&) {
        // The destructor frees the stream and gives back the slot counted in the constructor.
        delete this;
    }
}

void connection_thread::run() {
    // A file goes out by sendfile, which has no MSG_NOSIGNAL: a client that
    // leaves meanwhile must end its connection, not the process.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    // Any other exception still reaches cleanup and delete, so the table slot and the count are
    // always given back.
    try {
        execute();
    } catch (...) {
        client->abort();
    }
    cleanup();
    delete this;
}

// Every field is copied under shown_lock_, so snapshot, called from another thread, gets one
// consistent set.
void connection_thread::publish(int state) {
    std::lock_guard<std::mutex> lock(shown_lock_);
    shown_.serial = serial;
    shown_.address = request.client_address;
    shown_.state = state;
    shown_.start_time = request.start_time;
    shown_.request_line = request.request_line;
}

connection_info connection_thread::snapshot() const {
    std::lock_guard<std::mutex> lock(shown_lock_);
    return shown_;
}

void connection_thread::interrupt(int how) { client->shutdown_from_outside(how); }

// Serial numbers come from one atomic increment, so each is unique; the first connection gets 1.
void connection_thread::execute() {
    serial = ++connection_count;
    connection_threads.add_thread(this);
    publish(request.state);
    try {
        while (!connections_stopping) {
            // Read once so the per-read timeout and the whole-request deadline use the same value
            // even if a test changes it meanwhile.
            const int read_timeout_ms = request_read_timeout_ms;
            client->set_timeout(read_timeout_ms);
            client->set_minimum_rate(minimum_send_rate, std::chrono::milliseconds(send_rate_window_ms.load()));
            // The deadline bounds the reading of the whole request; the callback clears it once
            // the request is dispatched, so it never cuts off the answer.
            client->set_read_deadline(socket_stream::clock::now() + std::chrono::milliseconds(read_timeout_ms));
            request.serve_request(dispatch_, overloaded_, [this] {
                client->clear_read_deadline();
                // The answer is being written from here on.
                publish(state_write);
            });
            publish(request.state);
            // Ends on a closed stream, on no new byte within keep_alive_timeout_ms, or when the
            // client has closed its side.
            if (!client->is_open() || !client->wait_for_data(keep_alive_timeout_ms) || client->at_end())
                break;
            request.reset_for_next_request();
            publish(request.state);
        }
    } catch (const estream&) {
        // Bytes sent after the header block: with tell 1500 and header_size 300 it logs 1200;
        // before the block is closed header_size is 0 and all output counts.
        write_access_log(request.client_address, request.request_line, request.status,
                         request.output->tell() - request.header_size, request.referer);
        client->abort();
    }
    // During a stop the stream is aborted rather than closed; outside one, a close that throws
    // falls back to abort.
    if (connections_stopping) {
        client->abort();
        return;
    }
    try {
        client->close();
    } catch (const estream&) {
        client->abort();
    }
}

void connection_thread::cleanup() {
    // Unlisted first: the stop sequence reaches the stream through the list.
    connection_threads.remove_thread(this);
    // No for_each caller can reach the stream once it is unlisted, so it is freed here, and
    // nulling it makes the destructor's delete a no-op.
    delete client;
    client = nullptr;
}

// The slots start null through value-initialisation; a second call with another size ends the
// process.
void connection_thread_list::reserve(int n) {
    std::unique_lock<std::shared_mutex> lock(lock_);
    if (slots_) {
        if (n == capacity_) return;
        fatal_error(1001, "connection table already reserved");
    }
    slots_.reset(new connection_thread*[size_t(n)]());
    capacity_ = n;
}

// First free slot wins; with every slot taken the process ends.
void connection_thread_list::add_thread(connection_thread* thread) {
    std::unique_lock<std::shared_mutex> lock(lock_);
    for (int i = 0; i < capacity_; ++i) {
        if (!slots_[i]) {
            slots_[i] = thread;
            return;
        }
    }
    fatal_error(1002, "connection table full");
}

void connection_thread_list::remove_thread(connection_thread* thread) {
    std::unique_lock<std::shared_mutex> lock(lock_);
    for (int i = 0; i < capacity_; ++i) {
        if (slots_[i] == thread) {
            slots_[i] = nullptr;
            return;
        }
    }
    fatal_error(1003, "connection not in the table");
}

// f runs under the shared lock, so it must not add or remove a thread, which takes the exclusive
// lock.
void connection_thread_list::for_each(const std::function<void(connection_thread&)>& f) const {
    std::shared_lock<std::shared_mutex> lock(lock_);
    for (int i = 0; i < capacity_; ++i)
        if (slots_[i]) f(*slots_[i]);
}

// Lock order is the list's, then each connection's shown_lock_.
std::vector<connection_info> connection_thread_list::live_connections() const {
    std::vector<connection_info> result;
    for_each([&result](connection_thread& thread) { result.push_back(thread.snapshot()); });
    return result;
}

// Example: timeout_ms 10000 gives the read-side shutdown up to 5000 ms, then both sides are shut
// and the wait runs to the 10000 ms deadline from the start.
bool stop_connections(int timeout_ms) {
    using clock = std::chrono::steady_clock;
    connections_stopping = true;
    auto until = clock::now() + std::chrono::milliseconds(timeout_ms);
    auto wait_until = [](clock::time_point moment) {
        std::unique_lock<std::mutex> lock(count_lock);
        // The predicate is checked under count_lock, against which the destructor lowers the
        // count, so an early zero returns at once.
        return count_changed.wait_until(lock, moment, [] { return live_client_count == 0; });
    };
    // Reading side first: a thread still writing its answer may finish it.
    connection_threads.for_each([](connection_thread& thread) { thread.interrupt(SHUT_RD); });
    bool done = wait_until(clock::now() + std::chrono::milliseconds(timeout_ms / 2));
    if (!done) {
        connection_threads.for_each([](connection_thread& thread) { thread.interrupt(SHUT_RDWR); });
        done = wait_until(until);
    }
    // Cleared whatever the outcome, so connections accepted afterwards are served again.
    connections_stopping = false;
    return done;
}

}  // namespace qs

#pragma once
// The life of the HTTP server: start-up checks, log, plug-ins, the accept loop
// on the calling (GUI) thread, and the stop sequence.
#include <atomic>
#include <string>

#include "base/datetime.h"

namespace qs {

// Server state shared by the server's parts.
extern int server_port;                  // 8080; QS_HTTP_PORT in the environment overrides it
extern int client_limit;                 // 30: 503 above it, refused at accept from twice it
extern std::string content_root;         // "."; made absolute at start
extern std::string host_name;            // the computer's name, shown in error pages
extern std::atomic<bool> quit_requested; // set once by request_quit, never reset
extern datetime server_start_time;       // UTC, set when the accept loop starts

// The server part of the application object. The tray program overrides
// keep_running to handle its window events between accepts.
class http_server {
public:
    virtual ~http_server() = default;
    // False once a quit was requested.
    virtual bool keep_running();

    // The whole life of the server; returns when it has stopped.
    void run_server();
    // Start-up validation; ends the process when something is wrong.
    void check_server_config();
    // The settings file: a path that is not a file, or a file that cannot
    // be read, ends the start; a malformed one is logged and said on
    // standard error; what a crashed write left beside it is removed.
    void check_settings_file();
    // The accept loop; returns when keep_running answers false.
    void serve_clients();
    // Logs "FATAL: <message>" and ends the process with exit code 2.
    [[noreturn]] void fatal_exit(const std::string& message);
};

// Asks the accept loop to end at its next turn (within about 100 ms).
void request_quit();

}  // namespace qs

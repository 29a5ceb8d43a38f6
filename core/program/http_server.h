#pragma once
// The life of the program: start-up checks, log, plug-ins, VLC at start, the
// accept loop on the calling (GUI) thread, and the stop order. It sits above
// the server, the pages and playback, which it starts and stops.
#include <string>

namespace qs {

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

}  // namespace qs

#pragma once
// The life of the program: start-up checks, log, plug-ins, VLC at start, the
// accept loop on the calling (GUI) thread, and the stop order. It sits above
// the server, the pages and playback, which it starts and stops.
#include <memory>
#include <string>

namespace qs {

class tcp_listener;

// The server part of the application object. The tray program overrides
// keep_running to handle its window events between accepts.
class http_server {
public:
    http_server();
    virtual ~http_server();
    // False once a quit was requested.
    virtual bool keep_running();

    // The whole life of the server; returns when it has stopped.
    void run_server();
    // Start-up validation of the document root, the port and the client
    // limit; ends the process when something is wrong.
    void check_server_config();
    // Binds server_port and listens; a failure ends the process: "Quillstream
    // already runs on port N (or another program holds it)" when the port is
    // taken, else "Server socket error: ...". Done before the log is opened,
    // so a second start in the same folder leaves the running server's log
    // as it is.
    void open_listener();
    // The settings file: a path that is not a file, or a file that cannot
    // be read, ends the start; a malformed one is logged and said on
    // standard error; what a crashed write left beside it is removed.
    void check_settings_file();
    // The accept loop; returns when keep_running answers false.
    void serve_clients();
    // Logs "FATAL: <message>" (when the log is open) and says it on standard
    // error, then ends the process with exit code 2.
    [[noreturn]] void fatal_exit(const std::string& message);

private:
    std::unique_ptr<tcp_listener> listener_;
};

}  // namespace qs

#pragma once
// What the server's parts share: its settings, the quit flag and when it
// started. The server's life (start, accept loop, stop) is the program's:
// program/http_server.h.
#include <atomic>
#include <string>

#include "base/datetime.h"

namespace qs {

extern int server_port;                  // 8080, or QS_HTTP_PORT (local_http_port, net/local_ports.h)
extern int client_limit;                 // 30: 503 above it, refused at accept from twice it
extern std::string content_root;         // "."; made absolute at start
extern std::string host_name;            // the computer's name, shown in error pages
extern std::atomic<bool> quit_requested; // set once by request_quit, never reset
extern datetime server_start_time;       // UTC, set when the accept loop starts

// Asks the accept loop to end at its next turn (within about 100 ms).
void request_quit();

}  // namespace qs

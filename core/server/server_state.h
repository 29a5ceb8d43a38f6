#pragma once
// What the server's parts share: its settings, the quit flag and when it
// started. The server's life (start, accept loop, stop) is the program's:
// program/http_server.h. The port, the host name, the start time and the quit
// flag are one per program (process slot qs_process_server_slot): a page a
// plug-in renders reads the program's, not its own copy's.
#include <string>

#include "base/datetime.h"

namespace qs {

extern int client_limit;                 // 30: 503 above it, refused at accept from twice it
extern std::string content_root;         // "."; made absolute at start

// 8080, or QS_HTTP_PORT (local_http_port, net/local_ports.h), set at start.
int server_port();
void set_server_port(int port);
// The computer's name, shown in error pages; "" until the start sets it.
std::string server_host_name();
void set_server_host_name(const std::string& name);
// UTC, set when the accept loop starts; invalid_datetime until then.
datetime server_start_time();
void set_server_start_time(datetime start);

// Asks the accept loop to end at its next turn (within about 100 ms); safe in
// a signal handler.
void request_quit();
// Whether a quit was asked for; never reset while the program runs.
bool quit_requested();
// For a new server in the same process (tests).
void clear_quit_request();

}  // namespace qs

#pragma once
// Commands to VLC: HTTP requests for our control page, and RC lines.
#include <string>

namespace qs {

// One GET of a page of VLC's HTTP interface, with our password. The body,
// "" when nothing arrived or VLC refused our password (401); the HTTP status
// (0 when no answer) goes to *status when given.
std::string fetch_vlc_page(const std::string& page, int timeout_seconds, long* status = nullptr);

// Sends "control.html?control=" + command (put into the URL as it is: callers
// encode arguments). "close" and "shutdown" stop the process's slideshow
// (whichever module runs it) first, are sent as "shutdown" and end the VLC
// process afterwards. True when VLC answered
// within 5 s with any status but 401 (for a shutdown, also when VLC closed
// the connection unanswered: it quits before its answer goes out).
bool run_vlc_command_http(const std::string& command);

// Writes the command and CR LF to VLC's RC interface (its socket in the
// server's private folder, vlc_rc_socket_path). Returns true; throws estream
// when it cannot connect or write.
bool run_vlc_command_rc(const std::string& command);

}  // namespace qs

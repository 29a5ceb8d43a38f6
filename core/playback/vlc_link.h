#pragma once
// The link to VLC: where its interfaces are, the password of its HTTP
// interface, and one exchange with either of them. Nothing here knows
// VLC's process or what a command is for.
#include <string>

namespace qs {

// "http://127.0.0.1:<VLC's HTTP port>/" followed by the page (the port:
// vlc_http_port, net/local_ports.h).
std::string vlc_page_url(const std::string& page);
// VLC's RC interface: a socket in the server's private folder
// (get_server_temp_dir), which no other user can reach. On TCP, any local
// user could make VLC write files as the server's user.
std::string vlc_rc_socket_path();

// VLC/HttpPassword, the secret of VLC's HTTP interface ("" when unset).
std::string vlc_http_password();
// Sets a fresh random VLC/HttpPassword when it is empty. The main program
// calls it at server start, before the plug-ins load; plug-ins only read it.
void ensure_vlc_http_password();

// One GET of a page of VLC's HTTP interface, with our password. The body,
// "" when nothing arrived or VLC refused our password (401); the HTTP status
// (0 when no answer) goes to *status when given.
std::string fetch_vlc_page(const std::string& page, int timeout_seconds, long* status = nullptr);

// Sends "control.html?control=" + command (put into the URL as it is: callers
// encode arguments), logged. True when VLC answered within 5 s with any
// status but 401; for "shutdown", also when VLC closed the connection
// unanswered (it quits before its answer goes out). A failure is logged
// (log_failed_vlc_command) unless the caller logs it itself, after what it
// does next.
bool send_vlc_command(const std::string& command, bool log_failure = true);
void log_failed_vlc_command();

// Writes the command and CR LF to VLC's RC interface (vlc_rc_socket_path).
// Returns true; throws estream when it cannot connect or write.
bool run_vlc_command_rc(const std::string& command);

}  // namespace qs

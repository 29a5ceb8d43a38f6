#pragma once
// What the server shares with its VLC (its playlist file, VLC's control
// socket and options file) lives in a private folder of the user's temporary
// folder, named after the server's port: two servers of one user never share
// them, and a server started again on its port finds them where it left them.
#include <string>

namespace qs {

// "<private temporary folder>/server-<port>/" (port: QS_HTTP_PORT, else 8080),
// made on first use, mode 0700; "" when it cannot be had.
std::string get_server_temp_dir();

}  // namespace qs

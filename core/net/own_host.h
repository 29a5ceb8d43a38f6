#pragma once
// The names of this machine, as a browser writes them in a Host header or a
// link. A site that points its own name at this machine (DNS rebinding)
// reaches the server with that name in its Host header: only the names below
// are this server's.
#include <string>
#include <string_view>

namespace qs {

// The system's host name, whole ("" when the system gives none).
std::string system_host_name();

// "localhost" and the names under it, the host name (also followed by
// ".local"), and the addresses of this machine's interfaces (IPv6 with or
// without brackets). Letters in any case; a final '.' is ignored.
bool names_this_machine(std::string_view host);

// A Host header or an address's authority, "host", "host:port" or
// "[v6]:port", that names this machine, with or without a port (any: a
// forwarded port names this server too).
bool names_this_server(std::string_view authority);

}  // namespace qs

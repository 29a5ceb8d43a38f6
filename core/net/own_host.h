#pragma once
// The names of this machine, as a browser writes them in a Host header or a
// link. A site that points its own name at this machine (DNS rebinding)
// reaches the server with that name in its Host header: only the names below
// are this server's. Hosts are read as a browser reads them
// (net/browser_host.h), numeric forms of the addresses included.
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// The system's host name, whole ("" when the system gives none).
std::string system_host_name();

// "localhost" and the names under it, the host name (also followed by
// ".local"), the names the user added (set_extra_server_names), and the
// addresses of this machine's interfaces (IPv6 with or without brackets).
// Letters in any case; a final '.' is ignored.
bool names_this_machine(std::string_view host);

// A Host header or an address's authority, "host", "host:port" or
// "[v6]:port", that names this machine, with or without a port (any: a
// forwarded port names this server too).
bool names_this_server(std::string_view authority);

// The names the user's network gives this PC (a router's "pc.lan"), which
// the server answers too: one list for the whole program, set at start from
// the settings. Only host names are taken (an address already names the
// PC when it is one of its own); the entries refused are returned.
std::vector<std::string> set_extra_server_names(const std::vector<std::string>& names);
std::vector<std::string> extra_server_names();

// The names the server answers to now, for the person who wonders why a box
// gets 400: localhost, the host name and its ".local", then, when asked,
// the extra names and the interfaces' addresses.
std::vector<std::string> names_answered(bool extra_names_and_addresses);

}  // namespace qs

#pragma once
// The names this server answers to (net/own_host.h). A site that points its
// own name at this machine (DNS rebinding) reaches it with that name in its
// Host header, and gets 400 and nothing else; so does a box that names the
// PC by the name its router gives it ("pc.lan"), until the user adds that
// name to the settings (Security/ServerName). Names are never guessed: a
// name added opens the server to whatever site that name may come to mean.
#include <string>
#include <vector>

namespace qs {

class http_request;

// The setting that lists the extra names, in Security.
constexpr const char* server_name_key = "ServerName";

// Returns when the request names this server (its Host header, or an
// absolute URI's host); otherwise the refused name goes to the log (at most
// a line a second for each name) and the request gets a 400 page that says
// where a name is added.
void check_request_host(http_request& request);

// Reads Security/ServerName into the program's extra names; the entries
// that are no host names are returned (and left out).
std::vector<std::string> read_extra_server_names();

// The names and addresses the server answers to, and where another is
// added: a line for the person starting the program and for the log.
std::string answered_names_line();

}  // namespace qs

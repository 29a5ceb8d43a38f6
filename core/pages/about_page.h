#pragma once
// "/about": version, credits and a live status report of the server (English).
#include "base/datetime.h"

namespace qs {

class http_request;
class outstream;

[[noreturn]] void handle_about_request(http_request& request);

// Time since start (UTC): "[<days>d ]HH:MM:SS".
void format_uptime(datetime start, outstream& out);
// The same, measured up to `now`.
void format_uptime(datetime start, datetime now, outstream& out);

}  // namespace qs

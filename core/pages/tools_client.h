#pragma once
// How the program's own modules (a plug-in's copy of the core) call the main
// program's /tools page (pages/tools_page.cpp) over loopback HTTP.
#include <cstddef>

namespace qs {

// Calls /tools/<command> on the main program's port (arguments already
// encoded by the caller), with a time-out of 5 seconds, proving with the
// program's secret (net/tools_secret.h) that a module of the program asks.
// A given reply buffer is zeroed and stays so (the body is dropped). 1 when
// the page answered, 0 when it did not or refused (403).
int send_tools_command(const char* command, char* reply, size_t reply_size);

}  // namespace qs

#pragma once
// Which clients the server answers: those whose address begins with one of the
// Security/AuthIP prefixes (read once, by the first connection).
#include <string>

#include "base/ipaddress.h"

namespace qs {

// Whether the server answers a client at this address.
bool is_allowed_client(const ipaddress& client);

// The lines a refused client leaves in the log: the refusal and its response
// code 1. An address gets them at most once a second, so a flood of
// connections cannot flood the log; the refusals in between are counted, and
// its next line says how many there were since the line before.
void log_refused_client(const std::string& address);

}  // namespace qs

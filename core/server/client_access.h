#pragma once
// Which clients the server answers: those whose address begins with one of the
// Security/AuthIP prefixes (read once, by the first connection).
#include <string>

#include "base/ipaddress.h"

namespace qs {

// Whether the server answers a client at this address.
bool is_allowed_client(const ipaddress& client);

// The Security/AuthIP line that lets in the boxes of a LAN address's network:
// the address cut after the whole bytes of its network prefix, at least the
// first and at most three ("<AuthIP>192.168.1.</AuthIP>" for 192.168.1.10
// with 24 bits).
std::string authip_line_for(const std::string& address, int prefix_bits);

// The lines a refused client leaves in the log: the refusal and its response
// code 1. An address gets them at most once a second, so a flood of
// connections cannot flood the log; the refusals in between are counted, and
// its next line says how many there were since the line before.
void log_refused_client(const std::string& address);

// The one line of a connection that ended, was reset or stayed silent before
// it asked anything (browsers open spare connections, and drop them unused):
// nothing went wrong. The address is "" when the peer was gone before it
// could be read.
void log_connection_without_request(const std::string& address);

}  // namespace qs

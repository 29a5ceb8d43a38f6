#pragma once
#include <string>

namespace qs {

// The computer's name, read once and kept for the life of the process; cut to
// its first 15 characters.
std::string get_host_name();

}  // namespace qs

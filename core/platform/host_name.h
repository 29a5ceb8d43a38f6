#pragma once
#include <string>

namespace qs {

// The computer's name, read once and kept for the life of the process.
std::string get_host_name();

}  // namespace qs

#pragma once
#include <string>

namespace qs {

// `byte_count` bytes from the kernel's random source as lower-case
// hexadecimal digits; "" when the system gives no randomness (a caller then
// goes without rather than with a guessable secret).
std::string random_hex_text(size_t byte_count);

}  // namespace qs

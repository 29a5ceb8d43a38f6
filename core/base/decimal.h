#pragma once
#include <cstdint>
#include <string_view>

namespace qs {

// Value of a text that is an unsigned decimal number; -1 for anything else
// (empty text, sign, blank, letter, or a value too large for 63 bits).
int64_t decimal_value(std::string_view text);

// The same, for callers that keep an int: values beyond INT_MAX read as -1.
int decimal_int(std::string_view text);

}  // namespace qs

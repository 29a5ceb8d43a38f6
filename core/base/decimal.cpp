/*
 * Parses text made only of ASCII digits into a non-negative value, returning -1 for anything else;
 * decimal_int narrows the result to int.
 */
#include "base/decimal.h"

#include <climits>

namespace qs {

int64_t decimal_value(std::string_view text) {
    if (text.empty()) return -1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        int digit = c - '0';
        // The check runs before multiplying, so value*10+digit never exceeds INT64_MAX.
        if (value > (INT64_MAX - digit) / 10) return -1;
        value = value * 10 + digit;
    }
    return value;
}

int decimal_int(std::string_view text) {
    int64_t value = decimal_value(text);
    return value > INT_MAX ? -1 : static_cast<int>(value);
}

}  // namespace qs

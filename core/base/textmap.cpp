/*
 * Folds the case of ASCII letters only, and compares and searches text without regard to that
 * case; ci_less relies on compare_ignoring_case to order textmap keys.
 */
#include "base/textmap.h"

namespace qs {

std::string to_lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

std::string to_upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

int compare_ignoring_case(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(ascii_lower(a[i]));
        unsigned char y = static_cast<unsigned char>(ascii_lower(b[i]));
        // Bytes compare as unsigned after folding, so UTF-8 bytes sort after ASCII. When one text
        // is a prefix of the other, the shorter sorts first: "ab" before "AbC".
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compare_ignoring_case(a, b) == 0;
}

size_t find_ignoring_case(std::string_view text, std::string_view word, size_t from) {
    // An empty word matches at from itself while from is within the text; a from past the end
    // gives npos.
    for (size_t at = from; at + word.size() <= text.size(); ++at)
        if (equal_ignoring_case(text.substr(at, word.size()), word)) return at;
    return std::string_view::npos;
}

}  // namespace qs

/*
 * Decides whether a text is a path on this server: one leading slash and no control characters.
 */
#include "util/local_path.h"

namespace qs {

bool is_local_path(std::string_view text) {
    if (text.empty() || text[0] != '/') return false;
    if (text.size() > 1 && (text[1] == '/' || text[1] == '\\')) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace qs

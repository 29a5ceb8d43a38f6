/*
 * Makes the secret once, under the shared slot's lock, and compares each given copy against it
 * byte by byte.
 */
#include "net/tools_secret.h"

#include <pthread.h>

#include <cstring>

#include "base/random_text.h"
#include "net/process_slots.h"

namespace qs {

std::string tools_secret() {
    qs_tools_secret_slot& slot = QS_PROGRAM_SLOT(qs_process_tools_secret_slot);
    slot_lock guard(slot.lock);
    if (slot.secret[0] == '\0') {
        std::string made = random_hex_text(tools_secret_bytes);
        // A short result is not stored: the slot stays empty, so the next call tries again, and
        // this one returns "".
        if (made.size() != tools_secret_bytes * 2) return {};
        std::memcpy(slot.secret, made.c_str(), made.size() + 1);
    }
    return slot.secret;
}

bool is_tools_secret(std::string_view given) {
    const std::string secret = tools_secret();
    // An empty secret matches nothing, and a length mismatch fails before any byte is compared.
    if (secret.empty() || given.size() != secret.size()) return false;
    // Every byte compared whatever the others: the time tells nothing.
    unsigned char differences = 0;
    for (size_t i = 0; i < secret.size(); ++i)
        differences |= static_cast<unsigned char>(secret[i] ^ given[i]);
    return differences == 0;
}

}  // namespace qs

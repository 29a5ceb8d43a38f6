#include "net/tools_secret.h"

#include <pthread.h>

#include <cstring>

#include "base/export.h"
#include "base/process_slot.h"
#include "platform/random_text.h"

namespace {

constexpr size_t secret_bytes = 16;

}  // namespace

extern "C" {

struct qs_tools_secret_slot {
    pthread_mutex_t lock;
    char secret[secret_bytes * 2 + 1];  // "" until first use
};

// Default visibility: the executable's copy is the process's slot.
QS_EXPORT qs_tools_secret_slot qs_process_tools_secret_slot = {PTHREAD_MUTEX_INITIALIZER, {}};
}

namespace qs {

namespace {

qs_tools_secret_slot& process_slot() {
    static qs_tools_secret_slot& slot = find_process_slot("qs_process_tools_secret_slot", qs_process_tools_secret_slot);
    return slot;
}

}  // namespace

std::string tools_secret() {
    qs_tools_secret_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    if (slot.secret[0] == '\0') {
        std::string made = random_hex_text(secret_bytes);
        if (made.size() != secret_bytes * 2) return {};
        std::memcpy(slot.secret, made.c_str(), made.size() + 1);
    }
    return slot.secret;
}

bool is_tools_secret(std::string_view given) {
    const std::string secret = tools_secret();
    if (secret.empty() || given.size() != secret.size()) return false;
    // Every byte compared whatever the others: the time tells nothing.
    unsigned char differences = 0;
    for (size_t i = 0; i < secret.size(); ++i)
        differences |= static_cast<unsigned char>(secret[i] ^ given[i]);
    return differences == 0;
}

}  // namespace qs

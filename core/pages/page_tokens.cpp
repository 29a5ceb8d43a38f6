#include "pages/page_tokens.h"

#include <pthread.h>

#include <cstring>

#include "base/export.h"
#include "base/process_slot.h"
#include "platform/random_text.h"

namespace {

constexpr size_t token_bytes = 16;
// Tokens of pages that may still be followed: a few pages' worth of links.
constexpr size_t remembered_tokens = 64;

}  // namespace

extern "C" {

struct qs_page_token_slot {
    pthread_mutex_t lock;
    unsigned next;  // where the next token goes, round the ring
    char tokens[remembered_tokens][token_bytes * 2 + 1];
};

// Default visibility: the executable's copy is the process's slot.
QS_EXPORT qs_page_token_slot qs_process_page_token_slot = {PTHREAD_MUTEX_INITIALIZER, 0, {}};
}

namespace qs {

namespace {

qs_page_token_slot& process_slot() {
    static qs_page_token_slot& slot = find_process_slot("qs_process_page_token_slot", qs_process_page_token_slot);
    return slot;
}

}  // namespace

std::string issue_page_token() {
    std::string token = random_hex_text(token_bytes);
    if (token.size() != token_bytes * 2) return {};
    qs_page_token_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    std::memcpy(slot.tokens[slot.next % remembered_tokens], token.c_str(), token.size() + 1);
    slot.next = (slot.next + 1) % remembered_tokens;
    return token;
}

bool take_page_token(const std::string& token) {
    if (token.size() != token_bytes * 2) return false;
    qs_page_token_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    for (auto& known : slot.tokens) {
        if (token == known) {
            known[0] = '\0';
            return true;
        }
    }
    return false;
}

void replace_token_marker(std::string& text) {
    const std::string marker = page_token_marker;
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        std::string token = issue_page_token();
        text.replace(at, marker.size(), token);
        at += token.size();
    }
}

}  // namespace qs

#include "pages/page_tokens.h"

#include <pthread.h>

#include <cstring>

#include "base/process_slots.h"
#include "platform/random_text.h"

namespace qs {

namespace {

qs_page_token_slot& process_slot() { return QS_PROGRAM_SLOT(qs_process_page_token_slot); }

}  // namespace

std::string issue_page_token() {
    std::string token = random_hex_text(page_token_bytes);
    if (token.size() != page_token_bytes * 2) return {};
    qs_page_token_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    std::memcpy(slot.tokens[slot.next % remembered_page_tokens], token.c_str(), token.size() + 1);
    slot.next = (slot.next + 1) % remembered_page_tokens;
    return token;
}

bool take_page_token(const std::string& token) {
    if (token.size() != page_token_bytes * 2) return false;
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

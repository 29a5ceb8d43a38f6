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
constexpr std::string_view token_field = "token=";

}  // namespace

extern "C" {

struct qs_page_token_slot {
    pthread_mutex_t lock;
    unsigned next;  // where the next token goes, round the ring
    char tokens[remembered_tokens][token_bytes * 2 + 1];
    char scopes[remembered_tokens][qs::max_token_scope + 1];
};

// Default visibility: the executable's copy is the process's slot.
QS_EXPORT qs_page_token_slot qs_process_page_token_slot = {PTHREAD_MUTEX_INITIALIZER, 0, {}, {}};
}

namespace qs {

namespace {

qs_page_token_slot& process_slot() {
    static qs_page_token_slot& slot = find_process_slot("qs_process_page_token_slot", qs_process_page_token_slot);
    return slot;
}

}  // namespace

std::string issue_page_token(std::string_view scope) {
    if (scope.size() > max_token_scope) return {};
    std::string token = random_hex_text(token_bytes);
    if (token.size() != token_bytes * 2) return {};
    qs_page_token_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    unsigned at = slot.next % remembered_tokens;
    std::memcpy(slot.tokens[at], token.c_str(), token.size() + 1);
    std::memcpy(slot.scopes[at], scope.data(), scope.size());
    slot.scopes[at][scope.size()] = '\0';
    slot.next = (slot.next + 1) % remembered_tokens;
    return token;
}

bool take_page_token(const std::string& token, std::string_view scope) {
    if (token.size() != token_bytes * 2 || scope.size() > max_token_scope) return false;
    qs_page_token_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    for (size_t i = 0; i < remembered_tokens; ++i) {
        if (token != slot.tokens[i]) continue;
        // Found: spent, whatever it was asked for.
        bool same_scope = scope == slot.scopes[i];
        slot.tokens[i][0] = '\0';
        return same_scope;
    }
    return false;
}

std::string link_scope(std::string_view link) {
    size_t slash = link.find('/');
    std::string scope(slash == std::string_view::npos ? link : link.substr(slash));
    if (scope.ends_with(token_field)) scope.erase(scope.size() - token_field.size());
    for (size_t at = scope.find("&amp;"); at != std::string::npos; at = scope.find("&amp;", at + 1))
        scope.replace(at, 5, "&");
    if (!scope.empty() && (scope.back() == '&' || scope.back() == '?')) scope.pop_back();
    return scope;
}

void replace_token_marker(std::string& text) {
    const std::string marker = page_token_marker;
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        size_t begin = text.find_last_of("\"' \t\r\n<>", at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        std::string token = issue_page_token(link_scope(std::string_view(text).substr(begin, at - begin)));
        text.replace(at, marker.size(), token);
        at += token.size();
    }
}

std::string without_token_field(std::string_view link) {
    const std::string field = std::string(token_field) + page_token_marker;
    size_t begin = link.find(field);
    if (begin == std::string_view::npos) return std::string(link);
    size_t end = begin + field.size();
    if (begin > 0 && link[begin - 1] == '&') {
        --begin;
    } else if (begin > 0 && link[begin - 1] == '?') {
        if (end < link.size() && link[end] == '&') ++end;  // "?token=$token&x" keeps "?x"
        else --begin;
    }
    return std::string(link.substr(0, begin)) + std::string(link.substr(end));
}

}  // namespace qs

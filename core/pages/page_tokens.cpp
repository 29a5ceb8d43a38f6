/*
 * Issues and checks one-time page tokens. Each token is a random hex string kept in a fixed ring
 * in the process slot, together with a digest of the link it was made for. Taking a token back
 * both spends it and checks that it is used for the same link. The link helpers derive that scope
 * from a link, put fresh tokens in place of the marker in rendered text, and strip token fields
 * out of a request URI or a link.
 */
#include "pages/page_tokens.h"

#include <pthread.h>

#include <cstring>
#include <vector>

#include "base/random_text.h"
#include "pages/process_slots.h"
#include "util/text.h"
#include "util/url.h"

namespace {

// FNV-1a, 64 bits: the token is the secret, so the digest need only tell
// one link from another.
uint64_t scope_digest(std::string_view scope) {
    uint64_t value = 0xcbf29ce484222325ull;
    for (char c : scope) {
        value ^= static_cast<unsigned char>(c);
        value *= 0x100000001b3ull;
    }
    return value;
}

}  // namespace

namespace qs {

namespace {

qs_page_token_slot& process_slot() { return QS_PROGRAM_SLOT(qs_process_page_token_slot); }

}  // namespace

std::string issue_page_token(std::string_view scope) {
    // An over-long scope or a short random string yields an empty token rather than one
    // take_page_token would always reject.
    if (scope.size() > max_token_scope) return {};
    std::string token = random_hex_text(page_token_bytes);
    if (token.size() != page_token_bytes * 2) return {};
    qs_page_token_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    // The ring overwrites its oldest entry once remembered_page_tokens tokens are out, so an old
    // link's token stops working.
    unsigned at = slot.next % remembered_page_tokens;
    std::memcpy(slot.tokens[at], token.c_str(), token.size() + 1);
    slot.scope_digests[at] = scope_digest(scope);
    slot.next = (slot.next + 1) % remembered_page_tokens;
    return token;
}

bool take_page_token(const std::string& token, std::string_view scope) {
    if (token.size() != page_token_bytes * 2 || scope.size() > max_token_scope) return false;
    qs_page_token_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    for (size_t i = 0; i < remembered_page_tokens; ++i) {
        if (token != slot.tokens[i]) continue;
        // Found: spent, whatever it was asked for.
        bool same_scope = scope_digest(scope) == slot.scope_digests[i];
        slot.tokens[i][0] = '\0';
        return same_scope;
    }
    return false;
}

std::string link_scope(std::string_view link) {
    size_t slash = link.find('/');
    // A link with no '/' is taken whole; otherwise the scope starts at the first '/'. For example,
    // "/run?a=1&amp;" followed by the token field gives "/run?a=1" once the field, the entity and
    // the trailing '&' are dropped.
    std::string scope(slash == std::string_view::npos ? link : link.substr(slash));
    if (scope.ends_with(token_field)) scope.erase(scope.size() - token_field.size());
    replace_all(scope, "&amp;", "&");
    if (!scope.empty() && (scope.back() == '&' || scope.back() == '?')) scope.pop_back();
    return scope;
}

void replace_token_marker(std::string& text) {
    const std::string marker = page_token_marker;
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        // The link is taken to begin after the last quote, blank or angle bracket before the
        // marker, so the scope covers just that attribute value.
        size_t begin = text.find_last_of("\"' \t\r\n<>", at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        std::string token = issue_page_token(link_scope(std::string_view(text).substr(begin, at - begin)));
        text.replace(at, marker.size(), token);
        at += token.size();
    }
}

std::string take_token_fields(std::string& uri) {
    size_t mark = uri.find('?');
    if (mark == std::string::npos || uri.find(token_field, mark) == std::string::npos) return "";
    std::vector<std::string> tokens;
    std::string kept;
    size_t start = mark + 1;
    while (true) {
        size_t end = uri.find('&', start);
        std::string field = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (field.compare(0, token_field.size(), token_field) == 0)
            tokens.push_back(field.substr(token_field.size()));
        else
            kept += (kept.empty() ? "" : "&") + field;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The '?' stays only when other fields remain; with two or more token fields, all are removed
    // but none is returned.
    uri.erase(kept.empty() ? mark : mark + 1);
    uri += kept;
    return tokens.size() == 1 ? tokens[0] : "";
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

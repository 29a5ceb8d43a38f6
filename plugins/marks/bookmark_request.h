#pragma once
// A request for /bookmark: action "list" shows bookmarks.tpl, "set" bookmarks
// what VLC plays, "delete" removes one and serves backurl.
#include <string_view>

#include "util/handlers.h"

namespace qs {
class http_request;
}

namespace qs::marks {

// Ends the response (never returns normally).
[[noreturn]] void handle_bookmark_request(http_request& request);

// What the /bookmark page at that URI is to the guard: every action but
// "list" changes the bookmarks.
page_kind bookmark_page_kind(std::string_view uri);

}  // namespace qs::marks

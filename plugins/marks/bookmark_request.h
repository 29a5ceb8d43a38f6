#pragma once
// A request for /bookmark: action "list" shows bookmarks.tpl, "set" bookmarks
// what VLC plays, "delete" removes one and serves backurl.
namespace qs {
class http_request;
}

namespace qs::marks {

// Ends the response (never returns normally).
[[noreturn]] void handle_bookmark_request(http_request& request);

}  // namespace qs::marks

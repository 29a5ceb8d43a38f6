#pragma once
// The one browsing position of the whole server: every page holding the
// folder tags, from any box, moves the same folder, page and numbered links.
//
// One lock guards it. Each tag and each /list decision takes the lock for its
// own read-change-write only; nobody holds it across the re-dispatch of a
// request, which may come back into this library (a numbered link to a folder
// page, /play clearing the numbered links).
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "util/handlers.h"

namespace qs::folderview {

struct browse_position {
    std::string requested_path;  // folder named by the latest SetPath, decoded
    std::string current_path;    // folder of the latest listing, as SetPath named it
    int current_page = 0;        // page to show, from 0
    int last_page = 0;           // last page of the latest listing
    // Links of the latest numbered page or favourites table: digit k opens
    // entry k.
    std::vector<std::string> num_keys;
};

extern std::mutex position_lock;
extern browse_position position;

// /list?path=~ lists the home folder of the user the server runs as.
constexpr std::string_view home_folder_marker = "~";

// A drive root or nothing: "up" from here leads to the home page.
bool is_top_folder(const std::string& path);

// /list?<key>=<value>: only the first pair counts, '&' included in its
// value, and nothing is decoded here (the list page's tags get the value
// decoded once, by the template engine).
struct list_query {
    std::string key, value;
};
list_query read_list_query(std::string_view uri);

// The new URI of a /list request; "" answers 404.
std::string list_request_target(const std::string& uri, const std::string& referer);

// What the /list page at that URI is to the guard: a numbered link
// ("numkey") serves the link the position holds, judged where it leads.
page_kind list_page_kind(std::string_view uri);

}  // namespace qs::folderview

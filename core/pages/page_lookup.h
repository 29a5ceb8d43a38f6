#pragma once
// Which page a request runs, found once from the request's own reading of
// its path: the guard of the pages that change something
// (pages/change_guard.h) judges the very page the dispatcher then runs, so
// every spelling of a path (";x", a trailing '/', "//", "/./", escapes,
// case) gets the verdict of the page it reaches, or none when it reaches
// none. The same lookup says what a Referer's page was and where an address
// given to a page leads.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/plugin_host.h"
#include "util/handlers.h"

namespace qs {

// The one-segment commands the dispatcher answers before any page, so that
// no plug-in or page can take them.
enum class server_command { none, unload_plugins, reload_plugins, quit };

struct page_to_run {
    server_command command = server_command::none;
    request_handler handler = nullptr;  // a registered page
    // A plug-in's page: its key and a copy of its entry, which holds the
    // library until the page has run.
    std::string plugin_key;
    std::optional<plugin_entry> plugin;
    page_kind kind = page_kind::plain;

    bool found() const { return command != server_command::none || handler != nullptr || plugin.has_value(); }
};

// For a request's decoded path segments (path_components) and its raw URI:
// a command, else the deepest of "/", "/a", "/a/b"... that the path
// registries or the plug-in keys hold, the plug-in then chosen by the raw
// URI's first segment (plugin_key_of). Nothing found: nothing runs (404),
// which changes nothing.
page_to_run find_page_to_run(const std::vector<std::string>& path_components, std::string_view raw_uri);

// The path segments of a local address ("/path?query") as the request
// parser reads a request's: the path cut at ';', '?' or '#', decoded, split
// at '/' with "." and ".." resolved.
std::vector<std::string> path_segments_of(std::string_view local_uri);

// What the page a request for that local address would run is to the guard.
page_kind kind_of_page_at(std::string_view local_uri);

}  // namespace qs

#pragma once
// The pages whose plain GET changes something (the box's browser sends
// nothing else): /quit, /unload_plugins and /reload_plugins, every /tools
// command, /shutdown, the favourites editor's commands (/favedit/...), a
// bookmark's set and delete, and a numbered link (/list?numkey=...).
//
// A page that shows outside content (the relay, lyrics, weather, TV
// listings) must not lead to them: the filter of outside pages is the first
// guard (util/outside_html.h), and the dispatcher refuses such a request
// whose Referer is one of those pages, or a page of another site. A URL that
// a request gives or a plug-in remembers (a back address, /status's pages,
// /wait's target) never leads to them either.
#include <string_view>

namespace qs {

// Whether the local URI ("/path?query") asks for one of those pages.
bool changes_state(std::string_view uri);

// Whether a Referer, as the request keeps it (a path of this server, or a
// whole address when it names another host), is a page that shows outside
// content, or any page that is not this server's.
bool is_outside_referer(std::string_view referer);

// A page a given or remembered URL may lead to: a local path
// (util/local_path.h) that changes nothing.
bool is_page_to_return_to(std::string_view url);

}  // namespace qs

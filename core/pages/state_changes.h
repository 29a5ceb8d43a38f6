#pragma once
// The pages whose plain GET changes something (the box's browser sends
// nothing else), and what a Referer says of where a request comes from.
//
// Changes: /quit, /unload_plugins and /reload_plugins, every /tools command,
// /shutdown, the favourites editor's commands (/favedit/...), a bookmark's
// set and delete, and everything that plays or steers the player (/play,
// /slideshow, /control, /seek, /cdda, /dvd?...). A numbered link
// (/list?numkey=...) is judged by the page it leads to, which its internal
// redirect brings to the guard again.
//
// A change acts only on proof that the request comes from this server's
// own page (pages/change_guard.h): a full Referer of this server, or a
// one-use token of the link. A URL that a request gives or a plug-in
// remembers (a back address, /status's pages, /wait's target) never leads
// to a change at all.
#include <string_view>

namespace qs {

enum class state_change {
    none,
    // Acts on a Referer of this server's own page or on a token of the link;
    // asks the box to confirm otherwise.
    guarded,
    // Acts only through a token of that very link, whatever the Referer,
    // and its page asks on its own otherwise (power).
    own_token,
};

// What the local URI ("/path?query") asks for.
state_change state_change_of(std::string_view uri);
bool changes_state(std::string_view uri);

// What a Referer, as the request keeps it (the request's "http://" + Host
// taken off its front, "/" when nothing is left), says of its page.
enum class referer_source {
    none,          // no Referer
    own_page,      // a page of this server, at the request's own host and
                   // port, that shows no outside content
    origin_only,   // this server's origin alone: what browsers send after a
                   // cross-site redirect, or under a strict referrer policy
    this_machine,  // this machine under another name or at another port
    outside,       // a page that shows outside content, or another site
};
referer_source source_of_referer(std::string_view referer);

// A page a given or remembered URL may lead to: a local path
// (util/local_path.h) that changes nothing.
bool is_page_to_return_to(std::string_view url);

}  // namespace qs

#pragma once
// What a Referer says of where a request comes from, and which addresses a
// page may follow when a request gives them or a plug-in remembers them.
// Both ask what the page at that address is (pages/page_lookup.h), as each
// page declares it: the program's table of its own pages, a plug-in's
// get_page_kind export (plugin_api.h).
//
// A change acts only on proof that the request comes from this server's
// own page (pages/change_guard.h): a full Referer of this server, or a
// one-use token of the link. A page that forwards the browser to an address
// it was given (/wait) is no such proof; a URL that a request gives or a
// plug-in remembers (a back address, /status's pages, /wait's target) never
// leads to a change, to a numbered link (judged by the page it leads to) or
// to another forward.
#include <string_view>

namespace qs {

// What a Referer, as the request keeps it (the request's "http://" + Host
// taken off its front, "/" when nothing is left), says of its page.
enum class referer_source {
    none,          // no Referer
    own_page,      // a page of this server, at the request's own host and
                   // port, that shows no outside content
    origin_only,   // this server's origin alone: what browsers send after a
                   // cross-site redirect, or under a strict referrer policy
    forwarded,     // a page of this server that forwards to an address it
                   // was given: the request is that address's, not a choice
    this_machine,  // this machine under another name or at another port
    outside,       // a page that shows outside content, or another site
};
referer_source source_of_referer(std::string_view referer);

// A page a given or remembered URL may lead to: a local path
// (util/local_path.h) whose page changes nothing, forwards nowhere and
// follows no link the server holds.
bool is_page_to_return_to(std::string_view url);

}  // namespace qs

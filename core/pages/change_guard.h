#pragma once
// The guard every dispatch passes (pages/dispatcher.cpp), internal redirects
// included, in front of the very page the dispatcher runs
// (pages/page_lookup.h): a request for a page that changes something acts
// only on proof that it comes from this server's own page:
// - a Referer that is a full address of this server, at the request's own
//   host and port, naming a page that shows no outside content; or
// - a one-use token this server wrote into the link for that action
//   (pages/page_tokens.h), taken at the request's first dispatch and good
//   for its internal redirects; or
// - the program's secret (net/tools_secret.h): its own modules' calls.
// A request from a page that shows outside content, or from another site,
// gets 403. Any other (no Referer, this server's origin alone, a page that
// forwarded to an address it was given, this machine at another port)
// changes nothing: the box gets a page in the skin's look that asks it to
// confirm, whose link carries a token for the action (one more key press).
// Power asks on its own page, and only a token moves it.
#include "pages/state_changes.h"
#include "util/handlers.h"

namespace qs {

class http_request;

// What the guard makes of a request.
enum class guard_verdict { go_on, ask, refuse };

// The decision, from what the page to run is, where the request's Referer
// says it comes from, and whether it brought a token of its link or the
// program's secret.
guard_verdict judge_request(page_kind page, referer_source source, bool proven);

// Returns when the request may go on to that page (what the page it runs
// is); otherwise answers it (403, or the page that asks to confirm).
// first_dispatch: the dispatch of the request cycle, where a token in the
// URI is taken (and taken out of its query).
void guard_state_change(http_request& request, page_kind page, bool first_dispatch);

// Whether the request brought a token for the very link it now asks for.
bool holds_token_for_this_link(const http_request& request);

}  // namespace qs

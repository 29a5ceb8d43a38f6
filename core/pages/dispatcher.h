#pragma once
// Where every parsed request enters the page engine (dispatch_request, which
// also serves internal redirects), and the page mode: the page the box comes
// back to after a command.
#include <atomic>

namespace qs {

class http_request;

// Any value other than page_play and page_status behaves as page_list.
enum page_mode { page_list = 0, page_play = 1, page_status = 2 };

// One per module, shared by all clients; the last writer wins.
extern std::atomic<int> current_page_mode;

// Internal redirects one request may take, counted in its redirect_depth
// across every module that dispatches it: a redirect loop ends in an error
// page instead of exhausting the stack.
constexpr int max_internal_redirects = 16;

// Sets the page mode, answers the one-segment commands (/unload_plugins,
// /reload_plugins, /quit), else hands the request to the handler of the
// deepest registered path; never returns normally. Pages and plug-ins call it
// after rewriting the URI.
[[noreturn]] void dispatch_request(http_request& request);
// The request cycle's dispatcher for each parsed request (the accept loop
// hands it over): dispatch_request, except that a static file
// sent whole returns normally (its response complete) instead of throwing.
void answer_request(http_request& request);

void set_page_mode(int mode);

// Brings the box to the page of that mode: the playback template, or an
// internal redirect to "/status" or "/list". Never returns normally.
[[noreturn]] void show_page(http_request& request, int mode);
// Shows the playback, status or listing page by the page mode and the
// Referer; never returns normally.
[[noreturn]] void return_to_page(http_request& request);

}  // namespace qs

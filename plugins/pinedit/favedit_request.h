#pragma once
// A request for /favedit: the command after "/favedit" runs, and the editor's
// page of the current skin answers it.
#include <string_view>

#include "util/handlers.h"

namespace qs {
class http_request;
}

namespace qs::pinedit {

// Ends the response (never returns normally).
[[noreturn]] void handle_favedit_request(http_request& request);

// What the /favedit page at that URI is to the guard: any command after
// "/favedit" may change the favourites; the bare editor page shows them.
page_kind favedit_page_kind(std::string_view uri);

}  // namespace qs::pinedit

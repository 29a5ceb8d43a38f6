#pragma once
// A request for /favedit: the command after "/favedit" runs, and the editor's
// page of the current skin answers it.
namespace qs {
class http_request;
}

namespace qs::pinedit {

// Ends the response (never returns normally).
[[noreturn]] void handle_favedit_request(http_request& request);

}  // namespace qs::pinedit

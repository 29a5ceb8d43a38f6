// Every path goes to the static-file handler until the page engine's
// dispatcher lands (it replaces this file).
#include "server/http_request.h"
#include "server/static_files.h"

namespace qs {
void http_request::dispatch_request() { handle_file_request(*this); }
}  // namespace qs

// Every path answers 404 until the page engine's dispatcher lands (it
// replaces this file).
#include "server/http_request.h"

namespace qs {
void http_request::dispatch_request() { send_not_found(); }
}  // namespace qs

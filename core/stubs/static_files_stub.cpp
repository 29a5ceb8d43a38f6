// Every file answers 404 until the static-file handler lands (it replaces
// this file).
#include "server/http_request.h"
#include "server/static_files.h"

namespace qs {
void handle_file_request(http_request& request) { request.send_not_found(); }
}  // namespace qs

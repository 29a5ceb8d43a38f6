#pragma once
// "/skin/<file>", "/play.html" and "/settings.html": the current skin's files
// (else the default skin's); templates are rendered, other files served as
// static files.
namespace qs {

class http_request;

[[noreturn]] void handle_skin_request(http_request& request);

}  // namespace qs

#pragma once
// Pages that are one template of the skin: a short message page (the skin's
// blank.tpl up to its first content tag, the message in its place, then the
// rest of the template), or a template rendered whole.
#include <string>

namespace qs {

class http_request;

// Writes the whole page and ends the response.
[[noreturn]] void send_blank_page(http_request& request, const std::string& body);
// The skin's template of that name (the default skin's when the skin has
// none); ends the response.
[[noreturn]] void send_skin_template(http_request& request, const std::string& name);

}  // namespace qs

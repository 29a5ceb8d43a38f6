#pragma once
// A short message page: the skin's blank.tpl up to its first content tag,
// the message in its place, then the rest of the template.
#include <string>

namespace qs {

class http_request;

// Writes the whole page and ends the response.
[[noreturn]] void send_blank_page(http_request& request, const std::string& body);

}  // namespace qs

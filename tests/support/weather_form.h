#pragma once
// What the weather page's form sends for a department, as the box sends it
// from a page the program rendered: the department, then the form's token.
#include <regex>
#include <string>

#include "support/staged_program.h"

namespace qs::test {

// The form's token on a weather page, "" when it has none.
inline std::string weather_form_token(const std::string& page) {
    std::smatch found;
    if (!std::regex_search(page, found, std::regex("<input type=hidden name=token value=\"([0-9a-f]{32})\">")))
        return "";
    return found[1].str();
}

// The request of the form of a freshly rendered weather page.
inline std::string weather_form_request(const staged_program& program, const std::string& department) {
    return "/meteo?dpt=" + department + "&token=" + weather_form_token(program.get("/meteo?dpt=config").body);
}

}  // namespace qs::test

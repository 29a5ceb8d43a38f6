#pragma once
// The link of a page that leads to a power action, with the one-time token
// the page wrote for it, as the box follows it ("&amp;" read as '&'); "" when
// the page has none.
#include <regex>
#include <string>

namespace qs::test {

inline std::string power_link(const std::string& page, const std::string& argument) {
    std::smatch found;
    if (!std::regex_search(page, found, std::regex("/shutdown\\?" + argument + "(&amp;|&)token=([0-9a-f]{32})")))
        return "";
    return "/shutdown?" + argument + "&token=" + found[2].str();
}

}  // namespace qs::test

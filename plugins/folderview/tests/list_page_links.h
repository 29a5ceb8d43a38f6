#pragma once
// The numbered links of the default skin's list page, as the digit keys of
// the box follow them.
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace qs::test {

// "<td class=num>N</td><td class=kind><img ...></td><td><a ...>NAME</a>" of the
// default skin, as (number, name) pairs in page order.
inline std::vector<std::pair<std::string, std::string>> numbered_links(const std::string& page) {
    std::vector<std::pair<std::string, std::string>> out;
    std::regex row("<td class=num>([0-9]*)</td><td class=kind>(?:<img [^>]*>)?</td><td><a [^>]*>([^<]*)</a>");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it)
        out.emplace_back((*it)[1], (*it)[2]);
    return out;
}

// The number of the link showing that name, "" when none.
inline std::string number_of(const std::string& page, const std::string& name) {
    for (const auto& [number, shown] : numbered_links(page))
        if (shown == name) return number;
    return "";
}

}  // namespace qs::test

// The filter of outside pages on any page. The first byte of the input sets
// the size of the pieces the page arrives in, the rest is the page. Whatever
// the bytes:
// - the page fed in pieces gives what the whole page gives;
// - the text it writes passes the filter again unchanged: every tag in it is
//   one the filter keeps, every address one it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "util/outside_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = size_t(data[0] % 64) + 1;
    const std::string_view page(reinterpret_cast<const char*>(data) + 1, size - 1);
    const qs::outside_page_rules rules = {"", "", {"/plugins/meteo/im_meteo/"}};

    const std::string whole = qs::filter_outside_html(page, rules);
    qs::outside_html_filter filter(rules);
    std::string pieces;
    for (size_t at = 0; at < page.size(); at += piece) filter.feed(page.substr(at, piece), pieces);
    pieces += filter.finish();
    if (pieces != whole) std::abort();
    if (qs::filter_outside_html(whole, rules) != whole) std::abort();
    return 0;
}

#pragma once
// One page of a TV listings site's programme grid (Services/TVListingsUrl),
// cut out and rewritten for the box inside plugins/guidetele/guidetele.tpl.
// The grid page number, 2 to 7, is one for the whole server: "next" and
// "prev" move it for every box.
#include <string>
#include <string_view>

namespace qs {
class http_request;
}

namespace qs::tvlistings {

constexpr const char* page_template = "plugins/guidetele/guidetele.tpl";
constexpr int first_grid_page = 2;
constexpr int last_grid_page = 7;
constexpr int start_grid_page = 6;
// The site's page is waited for at most this long.
constexpr int site_timeout_seconds = 10;

// Moves the grid page number by the URI's query ("next", "prev", compared
// exactly; anything else leaves it) and returns it.
int step_grid_page(std::string_view uri);
// The site's address of a grid page.
std::string grid_url(int page);
// Whether the site's page, its lines joined (join_page_lines), holds the
// start of its grid.
bool holds_grid(std::string_view joined_page);
// The grid of the site's page, rewritten for the box.
std::string rewrite_grid(std::string page);

// The /guidetele page; ends the response.
[[noreturn]] void serve_listings_page(http_request& request);

}  // namespace qs::tvlistings

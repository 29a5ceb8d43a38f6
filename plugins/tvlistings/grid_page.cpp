#include "grid_page.h"

#include <atomic>
#include <utility>

#include "balanced_markup.h"
#include "pages/template_engine.h"
#include "server/http_request.h"
#include "util/outside_fetch.h"
#include "util/outside_html.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::tvlistings {

namespace {

// One position in the grid for the whole server, whichever box steps it.
std::atomic<int> grid_page{start_grid_page};

// Where the rewritten grid takes its pictures from.
constexpr const char* picture_folder = "/plugins/guidetele/im_tele/";

constexpr std::string_view grid_start =
    "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" bgcolor=\"#ffffff\">";

}  // namespace

int step_grid_page(std::string_view uri) {
    size_t mark = uri.find('?');
    std::string_view query = mark == std::string_view::npos ? "" : uri.substr(mark + 1);
    int page = grid_page.load();
    int moved = page;
    do {
        moved = query == "next" && page < last_grid_page    ? page + 1
                : query == "prev" && page > first_grid_page ? page - 1
                                                            : page;
    } while (moved != page && !grid_page.compare_exchange_weak(page, moved));
    return moved;
}

std::string grid_url(int page) {
    return service_base_url("TVListingsUrl") + "/grille/EMWD-62UN5A/EMWD-66DJXL/2_" + std::to_string(page) +
           ".html";
}

bool holds_grid(std::string_view joined_page) { return joined_page.find(grid_start) != std::string_view::npos; }

std::string rewrite_grid(std::string page) {
    join_page_lines(page);
    size_t start = page.find(grid_start);
    if (start != std::string::npos) page.erase(0, start);
    size_t end = page.find("</body></html>");
    if (end != std::string::npos) page.erase(end);
    replace_in_order(page, {
        {"<img src='/gtv/barre.gif'", "<fake "},
        {"<img src=\"/c_img/prg_crt.gif\"", "<fake "},
        {"/c_img/", "/plugins/guidetele/im_tele/c_img/"},
        {"/gtv/", "/plugins/guidetele/im_tele/gtv/"},
        {"</tr></table></td></tr>", "</tr></table></td></tr><tr><td colspan=10><hr noshade></td></tr>"},
        {"bgcolor", "fake"},
        {"color", "fake"},
        // The site's links lead nowhere on the box.
        {"<a ", "<fake "},
    });
    return page;
}

void serve_listings_page(http_request& request) {
    int page = step_grid_page(request.uri);
    request.begin_html_page();
    begin_template_page(request, page_template, true);

    std::string url = grid_url(page);
    outside_page answer = fetch_outside_page(url, site_timeout_seconds, {"Pragma: no-cache"});
    // Joined once, here: the grid's start is found across the site's line
    // ends, and rewrite_grid has nothing more to join.
    join_page_lines(answer.body);
    // Without its grid the page is not the site's programme.
    if (answer.ok() && !holds_grid(answer.body)) answer.reason = outside_reason::nothing_usable;
    outstream& out = *request.output;
    if (answer.ok()) {
        url_parts site;
        parse_url(url, site);
        out.put("<p>Les programmes TV avec " + html_escape(site.host) + "</p><hr noshade>");
        out.put("<!-- " + html_escape(url) + " -->");
        // Cut out of a page, the grid ends with that page's closing tags.
        out.put(balance_markup(filter_outside_html(rewrite_grid(std::move(answer.body)), {"", "", {picture_folder}})));
    } else {
        out.put(report_outside_failure(answer));
    }
    finish_template_page(request);
    request.finish_response();
}

}  // namespace qs::tvlistings

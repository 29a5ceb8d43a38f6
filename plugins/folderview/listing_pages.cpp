/*
 * Cuts a sorted listing into pages, putting a "../" or home entry at the top of each page when
 * asked, and chooses the page to show.
 */
#include "listing_pages.h"

namespace qs::folderview {

listing_pages lay_out_pages(dir_list listed, const page_layout& layout, const std::string& focus_name) {
    listing_pages pages;
    pages.entries.reserve(listed.size() + listed.size() / size_t(layout.page_size) + 1);
    int pos = 0;
    for (auto& entry : listed) {
        if (pages.focus_page < 0 && entry.name == focus_name) pages.focus_page = pages.last_page;
        if (pos == 0 && (layout.up_on_each_page || layout.drive_root) && entry.name != "../") {
            pages.entries.emplace_back(layout.drive_root ? layout.home_link_entry : std::string("../"),
                                       path_folder);
            // The inserted entry takes a slot of the page.
            pos = 1;
        }
        pages.entries.push_back(std::move(entry));
        if (++pos == layout.page_size) {
            ++pages.last_page;
            pos = 0;
        }
    }
    // A last page filled exactly leaves an empty extra page counted; 20 entries at 10 per page end
    // with last_page 1.
    if (pos == 0 && pages.last_page > 0) --pages.last_page;
    return pages;
}

int page_to_show(int asked, const listing_pages& pages) {
    int page = asked;
    if (page == 0 && pages.focus_page >= 0) page = pages.focus_page;
    // Below 0 (prev from the first page) wraps to the last page; past the last page wraps to 0.
    if (page < 0) page = pages.last_page;
    if (page > pages.last_page) page = 0;
    return page;
}

}  // namespace qs::folderview

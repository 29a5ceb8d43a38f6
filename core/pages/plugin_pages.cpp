/*
 * Lists a plug-in's pages by asking its indexed exports with 0, 1, 2 and so on. indexed_text makes
 * an absent export and a null answer both come out empty.
 */
#include "pages/plugin_pages.h"

namespace qs {

std::string indexed_text(plugin_api::get_indexed_text_fn* export_fn, int index) {
    if (!export_fn) return "";
    const char* text = export_fn(index);
    return text ? text : "";
}

std::vector<plugin_page> plugin_pages(const std::string& key, const plugin_entry& plugin) {
    std::vector<plugin_page> pages;
    // The loop has no bound of its own. It ends only when get_description_text answers null, or
    // after page 0 for a plug-in without that export.
    for (int i = 0;; ++i) {
        plugin_page page;
        page.index = i;
        if (plugin.get_description_text) {
            const char* text = plugin.get_description_text(i);
            if (!text) break;
            page.title = text;
        } else if (i == 0) {
            page.title = plugin.name;
        } else {
            break;
        }
        page.link = indexed_text(plugin.get_plugin_url, i);
        if (page.link.empty()) page.link = key;
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace qs

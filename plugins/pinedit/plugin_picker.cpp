#include "plugin_picker.h"

#include "pages/plugin_pages.h"
#include "util/favorites.h"
#include "util/local_path.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::pinedit {

namespace {

constexpr const char* nothing_to_offer = "<p align=left>Aucun plugin disponible</p>";

}  // namespace

std::string plugin_picker_text(const std::vector<std::pair<std::string, plugin_entry>>& plugins) {
    std::string out;
    bool offered = false;
    for (const auto& [key, plugin] : plugins) {
        if (!plugin.listed) continue;
        for (const plugin_page& page : plugin_pages(key, plugin)) {
            // A page that is not one of this server's (a library without a
            // path is keyed by its file) could not be stored as a favourite.
            if (!is_local_path(page.link)) continue;
            if (!offered) out += "<div align=left><p>Choisissez un plugin dans la liste</p><p>";
            offered = true;
            out += "<a href=/favedit/add_plugin?plugin=" + url_encode(page.title) + "&url=" +
                   std::string(favorite_link_marker) + url_encode(page.link) + ">" + html_escape(page.title) + "</a><br>";
        }
    }
    out += offered ? "</p></div>" : nothing_to_offer;
    return out + "<p align=left><a href=/favedit>Retour</a></p>";
}

}  // namespace qs::pinedit

#pragma once
// The pages a plug-in offers: the extras page lists them and the tray's
// plug-in picker lets a favourite point at one.
#include <string>
#include <vector>

#include "pages/plugin_host.h"

namespace qs {

struct plugin_page {
    int index = 0;      // the number the plug-in's indexed exports take for this page
    std::string title;  // get_description_text(index), or the folder name of a plug-in without it
    std::string link;   // get_plugin_url(index), or the plug-in's key when that gives nothing
};

// The pages of one plug-in in order: get_description_text until it answers
// null, or one page titled with the folder name when the plug-in does not
// export it. The listed flag is the caller's to check.
std::vector<plugin_page> plugin_pages(const std::string& key, const plugin_entry& plugin);

// The text an optional indexed export gives, "" when it is missing or answers null.
std::string indexed_text(plugin_api::get_indexed_text_fn* export_fn, int index);

}  // namespace qs

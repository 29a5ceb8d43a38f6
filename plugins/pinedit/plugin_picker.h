#pragma once
// The page of /favedit/add_plugin without a plug-in: every page the listed
// plug-ins offer, each a link that makes it a favourite.
#include <string>
#include <utility>
#include <vector>

#include "pages/plugin_host.h"

namespace qs::pinedit {

// The picker's text for the plug-ins (key, entry) in table order, from the
// list of offered pages to the "Retour" link.
std::string plugin_picker_text(const std::vector<std::pair<std::string, plugin_entry>>& plugins);

}  // namespace qs::pinedit

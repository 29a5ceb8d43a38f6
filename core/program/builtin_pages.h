#pragma once
// The pages the program serves itself, in the order load_plugins registers
// them (each only when no plug-in key equals its path). The table lives
// above the pages: the plug-in host takes it as given, so it depends on no
// page.
#include <vector>

#include "pages/plugin_host.h"

namespace qs {

const page_table& builtin_pages();

}  // namespace qs

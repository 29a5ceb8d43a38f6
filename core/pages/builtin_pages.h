#pragma once
// The pages the program serves itself, in the order load_plugins registers
// them (each only when no plug-in key equals its path).
#include <vector>

#include "util/handlers.h"

namespace qs {

struct builtin_page {
    const char* path;
    request_handler handler;
};

const std::vector<builtin_page>& builtin_pages();

}  // namespace qs

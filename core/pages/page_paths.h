#pragma once
// Which files may be rendered as templates, and the internal redirect (whose
// targets util/local_path.h checks).
#include <string>

namespace qs {

class http_request;

// Whether the file lies, once links and ".." are resolved, inside the
// program's "skins" or "plugins" folder (relative to the current folder).
bool is_inside_template_folders(const std::string& path);

// Serves the local path as if the browser had asked for it (internal
// redirect). Never returns normally.
[[noreturn]] void redirect_internally(http_request& request, const std::string& path);

}  // namespace qs

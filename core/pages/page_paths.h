#pragma once
// Checks on paths that pages take from request text: where an internal
// redirect or a refresh may send the box, and which files may be rendered as
// templates.
#include <string>

namespace qs {

class http_request;

// A path of this server ("/..."): not "//host" nor "/\host" (which browsers
// read as another site), no scheme, no control character.
bool is_local_path(const std::string& text);

// Whether the file lies, once links and ".." are resolved, inside the
// program's "skins" or "plugins" folder (relative to the current folder).
bool is_inside_template_folders(const std::string& path);

// Serves the local path as if the browser had asked for it (internal
// redirect). Never returns normally.
[[noreturn]] void redirect_internally(http_request& request, const std::string& path);

}  // namespace qs

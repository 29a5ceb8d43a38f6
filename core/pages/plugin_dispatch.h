#pragma once
// Routing work to the plug-ins of this module's table: requests by their
// first path segment, content tags by their type.
#include <string>
#include <string_view>
#include <vector>

#include "util/handlers.h"

namespace qs {

// The node of path_handlers named exactly `path` (the latest registration),
// else the_plugin_host when a plug-in has that key, else null. A node may be
// freed by the next unload_plugins: use it at once.
handler_node* lookup_path_handler(const std::string& path);

// What the deepest of "/", "/a", "/a/b"... (for the segments a, b, ...)
// that lookup_path_handler finds holds: searched in one step, and copied, so
// that an unload meanwhile cannot free what it returns.
struct deepest_node {
    request_handler callback = nullptr;  // a registered page's (null: none)
    page_kind kind = page_kind::plain;   // a registered page's
    bool is_plugin_host = false;         // a plug-in key: plugin_key_of says which
};
deepest_node find_deepest_handler(const std::vector<std::string>& path_components);

// The key of the plug-in a request goes to: its raw URI's first segment
// ("/list?path=c:/" and "/list/x" give "/list"), never decoded.
std::string plugin_key_of(std::string_view uri);

// A new zero-terminated heap copy of the text (up to its first zero byte),
// what every handle_content returns; the plug-in's free_memory releases it
// with release_buffer.
char* copy_to_new_buffer(const std::string& text);
void release_buffer(char* buffer);

}  // namespace qs

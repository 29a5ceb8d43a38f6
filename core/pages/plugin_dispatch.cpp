/*
 * Finds the handler for a request path in this module's registries and hands requests to plug-ins.
 * Lookups run under a shared hold of the table lock. find_deepest_handler walks a URI's path
 * prefixes and copies the deepest match, so nothing it returns depends on the node surviving.
 * dispatch_plugin_request prefers a plug-in's handle_request. Otherwise the text handle_url
 * returns is written to a temporary template file and freed by the plug-in; the file is then
 * rendered into the page and removed.
 */
#include "pages/plugin_dispatch.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "base/errors.h"
#include "base/files.h"
#include "base/paths.h"
#include "pages/plugin_host.h"
#include "pages/template_engine.h"
#include "server/http_request.h"

namespace qs {

namespace {

// The caller holds table_lock. Registered paths are searched first, in list order, so a page node
// shadows a plug-in of the same key.
handler_node* find_node_unlocked(const std::string& path) {
    for (handler_node* node = path_handlers; node != nullptr; node = node->next)
        if (node->name == path) return node;
    if (the_plugin_host.plugins.count(path)) return &the_plugin_host;
    return nullptr;
}

// A template file of its own for each handle_url page: two requests to one
// plug-in never share it, and it goes away whatever happens.
class temporary_template {
public:
    temporary_template(const std::string& key, const char* text) {
        std::string pattern = get_full_path("plugins/" + key) + "/temp-XXXXXX.tpl";
        // mkstemps replaces the six X's with a unique name, keeping the 4-character ".tpl" suffix,
        // and creates the file, so concurrent pages never collide.
        int fd = mkstemps(pattern.data(), 4);
        if (fd < 0) throw estream("cannot write " + pattern);
        // path_ is set only once the file exists, so the destructor removes nothing after a failed
        // create.
        path_ = pattern;
        const bool written = write_whole(fd, text);
        ::close(fd);
        if (!written) throw estream("cannot write " + path_);
    }
    ~temporary_template() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

handler_node* lookup_path_handler(const std::string& path) {
    std::shared_lock lock(the_plugin_host.table_lock);
    return find_node_unlocked(path);
}

deepest_node find_deepest_handler(const std::vector<std::string>& path_components) {
    std::shared_lock lock(the_plugin_host.table_lock);
    std::string candidate = "/";
    handler_node* node = find_node_unlocked(candidate);
    for (const std::string& segment : path_components) {
        candidate += segment;
        // Segments {"music","x"} try "/", "/music" and "/music/x"; with handlers at "/" and
        // "/music", the "/music" one is kept.
        if (handler_node* deeper = find_node_unlocked(candidate)) node = deeper;
        candidate += "/";
    }
    // Nothing found, not even at "/": every field keeps its default, callback null.
    if (!node) return {};
    return {node->callback, node->kind, node == &the_plugin_host};
}

std::string plugin_key_of(std::string_view uri) {
    std::string_view key = uri.substr(0, uri.find('?'));
    // Searching from index 1 skips the leading slash. With no second slash the whole path part is
    // the key, and an empty URI gives "".
    size_t slash = key.find('/', 1);
    return std::string(key.substr(0, slash));
}

char* copy_to_new_buffer(const std::string& text) {
    // The trailing () zero-fills the buffer, so the copy, which strncpy stops at the first zero
    // byte, is always terminated.
    char* buffer = new char[text.size() + 1]();
    std::strncpy(buffer, text.c_str(), text.size());
    return buffer;
}

void release_buffer(char* buffer) { delete[] buffer; }

void plugin_host::dispatch_plugin_request(http_request& request, const std::string& key, const plugin_entry& entry) {
    if (entry.handle_request) {
        call_into_plugin([&] { entry.handle_request(&request); });
        return;
    }
    // Without handle_url either, the plug-in has no page to give: not found.
    if (!entry.handle_url) request.send_not_found();

    char* text = call_into_plugin([&] { return entry.handle_url(request.uri.c_str()); });
    if (!text) request.send_not_found();
    std::unique_ptr<temporary_template> page;
    try {
        page = std::make_unique<temporary_template>(key, text);
    } catch (...) {
        // The plug-in's text goes back through its own free_memory on both paths: once it is in
        // the file, or once the file could not be made.
        if (entry.free_memory) entry.free_memory(text);
        throw;
    }
    if (entry.free_memory) entry.free_memory(text);
    request.begin_html_page();
    render_template_file(request, page->path());
    // The file is removed as soon as it has been rendered, before the response is finished.
    page.reset();
    request.finish_response();
}

}  // namespace qs

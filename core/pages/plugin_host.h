#pragma once
// The plug-in table of this module and the operations that fill and empty it.
//
// Every module (the program and each plug-in library) has its own table. Other
// threads may serve requests while the table is rebuilt: they take a copy of
// the entry they call (snapshot, find_plugin_for_file, the dispatch code),
// and that copy keeps its library loaded until it is destroyed. A library
// whose entry was removed is freed (on_unload_plugin, end_plugin_threads,
// then dlclose) when the last such copy goes, on whichever thread that is.
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "plugin_api.h"
#include "util/handlers.h"

namespace qs {

class plugin_library;

struct plugin_entry {
    void* module = nullptr;  // dlopen handle
    std::string name;        // folder the library was found in
    std::vector<std::string> extensions;     // lower case, with their leading "."
    std::vector<std::string> filenames;      // lower case
    std::vector<std::string> content_types;  // lower case
    bool listed = true;
    plugin_api::handle_request_fn* handle_request = nullptr;
    plugin_api::on_unload_plugin_fn* on_unload_plugin = nullptr;
    plugin_api::handle_url_fn* handle_url = nullptr;
    plugin_api::handle_content_fn* handle_content = nullptr;
    plugin_api::free_memory_fn* free_memory = nullptr;
    plugin_api::get_file_icon_fn* get_file_icon = nullptr;
    plugin_api::get_indexed_text_fn* get_description_text = nullptr;
    plugin_api::get_indexed_text_fn* get_plugin_url = nullptr;
    plugin_api::get_indexed_text_fn* get_icon_url = nullptr;
    plugin_api::get_indexed_text_fn* get_config_url = nullptr;
    plugin_api::get_menu_title_fn* get_menu_title = nullptr;
    plugin_api::show_config_fn* show_config = nullptr;
    plugin_api::get_page_kind_fn* get_page_kind = nullptr;
    // Keeps `module` loaded while this copy of the entry exists.
    std::shared_ptr<plugin_library> library;
};

// Keys compare byte-wise: "/Zeta" comes before "/alpha".
using plugin_table = std::map<std::string, plugin_entry>;

// Begins with a handler_node (no next node, empty name, no callback) so the
// path lookup can hand it out like a registered page: the page behind it is
// the plug-in the request's key names (pages/page_lookup.h).
struct plugin_host : handler_node {
    plugin_host() = default;
    // Erases the entries without calling a plug-in or freeing a library.
    ~plugin_host();
    plugin_host(const plugin_host&) = delete;
    plugin_host& operator=(const plugin_host&) = delete;

    // Guards `plugins` and `superseded`: this module's handlers_lock
    // (util/handlers.h), which also guards its handler registries.
    std::shared_mutex& table_lock = handlers_lock;
    plugin_table plugins;                                         // guarded by table_lock
    // Libraries whose key a later library took; freed by the next unload.
    std::vector<std::shared_ptr<plugin_library>> superseded;     // guarded by table_lock

    // Copies of the entries in key order; each keeps its library loaded.
    std::vector<std::pair<std::string, plugin_entry>> snapshot() const;

    // In plugin_dispatch.cpp: sends the request to the plug-in of that key,
    // found already (an entry copy of this table).
    void dispatch_plugin_request(http_request& request, const std::string& key, const plugin_entry& entry);

    // In plugin_queries.cpp:
    // A copy of the entry of that key (it holds the library); false when
    // there is none.
    bool find_entry(const std::string& key, plugin_entry& entry) const;
    // The rendered text of one content tag ("" when no plug-in lists the type).
    std::string get_plugin_content(const std::string& type, const std::string& tag_text,
                                   const std::string& page_uri);
    // The first plug-in handling the file by name, else (unless names_only) by
    // extension; its entry is copied into `found`.
    bool find_plugin_for_file(const std::string& path, bool names_only, plugin_entry& found) const;
    bool is_extension_handled(const std::string& extension) const;
    bool is_file_handled(const std::string& path) const;
};

extern plugin_host the_plugin_host;

// Runs plug-in code while the caller holds the library. An exception thrown
// there may carry type information of the library; it is replaced by this
// module's own copy before the caller lets the library go.
template <class Call>
auto call_into_plugin(Call&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const ehttp& e) {
        throw ehttp{e.status};
    } catch (const estream& e) {
        throw estream(e.what());
    }
}

// A page the program serves itself, and what it is to the guard of the
// pages that change something.
struct builtin_page {
    const char* path;
    request_handler handler;
    page_kind kind = page_kind::plain;
};

// What load_plugins is handed besides the plug-ins it finds: the built-in
// pages, each registered unless a plug-in key takes its path. The program's
// own table (program/builtin_pages.h) lives as long as the module.
struct page_table {
    std::vector<builtin_page> builtin;
};

// Scans plugins/<folder>/<name>.so, fills the table and registers the pages.
// The page table is kept for reload_plugins.
void load_plugins(const page_table& pages);
// Empties the handler registries and the table and frees the libraries (each
// once no call into it is in flight).
void unload_plugins();
// unload_plugins, then load_plugins with the page table of the last load (no
// page before the first).
void reload_plugins();

}  // namespace qs

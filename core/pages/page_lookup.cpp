/*
 * Chooses a request's page in a fixed order: a one-segment server command, then the deepest
 * registered handler, then, when that node is the plug-in host, the plug-in entry keyed by the raw
 * URI. That entry's own declaration gives the guard its page kind.
 */
#include "pages/page_lookup.h"

#include "pages/plugin_dispatch.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

server_command server_command_of(const std::vector<std::string>& path_components) {
    // Only an exact single segment counts, so "/quit/x" falls through to the path registries.
    if (path_components.size() != 1) return server_command::none;
    const std::string& name = path_components[0];
    if (name == "unload_plugins") return server_command::unload_plugins;
    if (name == "reload_plugins") return server_command::reload_plugins;
    if (name == "quit") return server_command::quit;
    return server_command::none;
}

// What the plug-in says of its page at that URI; a value it should not give
// counts as a change.
page_kind declared_kind(const plugin_entry& entry, std::string_view raw_uri) {
    if (!entry.get_page_kind) return page_kind::plain;
    const std::string uri(raw_uri);
    // The call goes through call_into_plugin, which carries an ehttp thrown in the plug-in back
    // here.
    const int kind = call_into_plugin([&] { return entry.get_page_kind(uri.c_str()); });
    if (kind < int(page_kind::plain) || kind > int(page_kind::follows_held_link)) return page_kind::changes;
    return page_kind(kind);
}

}  // namespace

page_to_run find_page_to_run(const std::vector<std::string>& path_components, std::string_view raw_uri) {
    page_to_run page;
    page.command = server_command_of(path_components);
    if (page.command != server_command::none) {
        // Commands unload, reload or stop, so the guard treats them as changing pages.
        page.kind = page_kind::changes;
        return page;
    }
    deepest_node node = find_deepest_handler(path_components);
    if (!node.is_plugin_host) {
        page.handler = node.callback;
        page.kind = node.kind;
        return page;
    }
    plugin_entry entry;
    std::string key = plugin_key_of(raw_uri);
    // An unknown key leaves the page empty: found() is false and the dispatcher answers 404.
    if (!the_plugin_host.find_entry(key, entry)) return page;
    page.kind = declared_kind(entry, raw_uri);
    page.plugin_key = std::move(key);
    page.plugin = std::move(entry);
    return page;
}

std::vector<std::string> path_segments_of(std::string_view local_uri) {
    // As http_request::parse_request_uri reads "http://" + Host + URI.
    url_parts parts;
    // The host only lets the URL parser read a local path the way a request's Host-prefixed URI is
    // read.
    parse_url("http://localhost" + std::string(local_uri), parts);
    std::vector<std::string> segments;
    split_url_path(parts.path, segments);
    return segments;
}

page_kind kind_of_page_at(std::string_view local_uri) {
    return find_page_to_run(path_segments_of(local_uri), local_uri).kind;
}

}  // namespace qs

// What the plug-ins of this module's table answer besides requests: the
// content tags they render and the files they handle (plugin_host.h).
#include <shared_mutex>

#include "base/files.h"
#include "base/textmap.h"
#include "pages/plugin_host.h"

namespace qs {

namespace {

// Compares whole entries exactly and case-sensitively, so a caller that lower-cases what it looks
// up finds only lower-case entries.
bool holds(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& x : list)
        if (x == item) return true;
    return false;
}

}  // namespace

// Copies the entry out under the shared lock, so the caller works on its own copy once the lock is
// released.
bool plugin_host::find_entry(const std::string& key, plugin_entry& entry) const {
    std::shared_lock lock(table_lock);
    auto it = plugins.find(key);
    if (it == plugins.end()) return false;
    entry = it->second;
    return true;
}

std::string plugin_host::get_plugin_content(const std::string& type, const std::string& tag_text,
                                            const std::string& page_uri) {
    // Only the wanted type is lower-cased; content_types entries are compared as they stand.
    std::string wanted = to_lower_ascii(type);
    plugin_entry entry;
    {
        std::shared_lock lock(table_lock);
        // The first plug-in in the table's iteration order that lists the type wins, and no later
        // one is asked.
        for (const auto& [key, candidate] : plugins) {
            if (holds(candidate.content_types, wanted)) {
                entry = candidate;
                break;
            }
        }
    }
    // The lock is already released here, so the plug-in runs on the copied entry. With no matching
    // plug-in, or one without handle_content, the tag renders as empty text.
    if (!entry.handle_content) return "";
    return call_into_plugin([&] {
        char* text = entry.handle_content(tag_text.c_str(), page_uri.c_str());
        std::string result = text ? text : "";
        // The text is freed with the plug-in's own free_memory only after it has been copied into
        // result. Without that export it is left as it is.
        if (entry.free_memory) entry.free_memory(text);
        return result;
    });
}

bool plugin_host::find_plugin_for_file(const std::string& path, bool names_only,
                                       plugin_entry& found) const {
    // Only the last path component counts, lower-cased. Whole names are tried across every plug-in
    // before any extension, so a name match anywhere beats an extension match elsewhere.
    std::string name = to_lower_ascii(get_last_path_component(path));
    std::shared_lock lock(table_lock);
    for (const auto& [key, entry] : plugins) {
        if (holds(entry.filenames, name)) {
            found = entry;
            return true;
        }
    }
    // With names_only an extension alone never picks a plug-in.
    if (names_only) return false;
    std::string extension = get_file_extension_lower(path);
    for (const auto& [key, entry] : plugins) {
        if (holds(entry.extensions, extension)) {
            found = entry;
            return true;
        }
    }
    return false;
}

bool plugin_host::is_extension_handled(const std::string& extension) const {
    std::shared_lock lock(table_lock);
    for (const auto& [key, entry] : plugins)
        if (holds(entry.extensions, extension)) return true;
    return false;
}

bool plugin_host::is_file_handled(const std::string& path) const {
    std::string name = get_last_path_component(path);
    {
        std::shared_lock lock(table_lock);
        for (const auto& [key, entry] : plugins)
            if (holds(entry.filenames, name)) return true;
    }
    // The lock is dropped before this call, which takes its own shared lock on the table.
    return is_extension_handled(get_file_extension_lower(path));
}

}  // namespace qs

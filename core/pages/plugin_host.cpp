#include "pages/plugin_host.h"

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/files.h"
#include "base/paths.h"
#include "base/textmap.h"
#include "pages/interface_signature.h"
#include "platform/shared_libraries.h"
#include "playback/background_stop.h"
#include "playback/background_worker.h"
#include "playback/slideshow.h"
#include "playback/vlc_play.h"
#include "util/log.h"

namespace qs {

// One dlopen reference to a library, shared by the table entries that name
// it and by every call in flight into it. The last owner frees the library.
class plugin_library {
public:
    explicit plugin_library(void* handle) : handle_(handle) {}
    ~plugin_library();
    plugin_library(const plugin_library&) = delete;
    plugin_library& operator=(const plugin_library&) = delete;

    void* handle() const { return handle_; }
    template <class F>
    F* bind(const char* name) const {
        return reinterpret_cast<F*>(dlsym(handle_, name));
    }

    // Set once the library is accepted (by each load that finds it, the same
    // values): what runs before it is freed.
    std::atomic<plugin_api::on_unload_plugin_fn*> on_unload{nullptr};
    std::atomic<plugin_api::end_plugin_threads_fn*> end_threads{nullptr};
    // Set when the module ends: the library is then neither called nor freed.
    std::atomic<bool> abandoned{false};

private:
    void* handle_;
};

namespace {

// The live library objects of this module by handle. dlopen gives the same
// handle for a library that is still loaded: it then shares the object that
// is still alive (a call in flight outlived an unload), or waits until a dying
// one has been freed, so that on_unload_plugin never runs between a library's
// get_sdk_version and its use.
struct library_registry {
    std::mutex mutex;
    std::condition_variable freed;
    std::map<void*, std::weak_ptr<plugin_library>> live;
};

library_registry& registry() {
    static auto* r = new library_registry;  // outlives every library object
    return *r;
}

std::shared_ptr<plugin_library> acquire_library(void* handle) {
    library_registry& r = registry();
    std::unique_lock lock(r.mutex);
    for (;;) {
        auto it = r.live.find(handle);
        if (it == r.live.end()) break;
        if (auto existing = it->second.lock()) {
            lock.unlock();
            close_library(handle);  // the object holds its own reference
            return existing;
        }
        r.freed.wait(lock);
    }
    auto library = std::make_shared<plugin_library>(handle);
    r.live[handle] = library;
    return library;
}

}  // namespace

plugin_library::~plugin_library() {
    if (!abandoned) {
        if (auto* unload = on_unload.load()) unload();
        if (auto* end = end_threads.load()) end();
        close_library(handle_);
    }
    library_registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        auto it = r.live.find(handle_);
        if (it != r.live.end() && it->second.expired()) r.live.erase(it);
    }
    r.freed.notify_all();
}

plugin_host the_plugin_host;

plugin_host::~plugin_host() {
    std::unique_lock lock(table_lock);
    for (auto& [key, entry] : plugins)
        if (entry.library) entry.library->abandoned = true;
    for (auto& library : superseded) library->abandoned = true;
    plugins.clear();
    superseded.clear();
}

std::vector<std::pair<std::string, plugin_entry>> plugin_host::snapshot() const {
    std::shared_lock lock(table_lock);
    return {plugins.begin(), plugins.end()};
}

void end_module_threads() {
    stop_slideshow();
    // First: a picture the worker shows gets its stop from this module.
    end_background_requests();
    end_background_stop_thread();
    wait_vlc_start_threads();
}

namespace {

// What one accepted library brings to the table.
struct loaded_library {
    std::string key;
    std::string folder;
    std::shared_ptr<plugin_library> library;
    plugin_entry functions;  // the bound exports
    std::vector<std::string> extensions, filenames, content_types;
    bool unlisted = false;
};

void append_items(const plugin_library& library, const char* export_name,
                  std::vector<std::string>& items) {
    auto* get = library.bind<plugin_api::get_handled_item_fn>(export_name);
    if (!get) return;
    for (int i = 0;; ++i) {
        const char* item = get(i);
        if (!item) break;
        items.push_back(to_lower_ascii(item));
    }
}

// False, with the reason logged, unless the library was built against the
// same core as this module: its code works on this module's objects.
bool same_interface(const plugin_library& library, const std::string& library_path) {
    auto* get_signature = library.bind<plugin_api::get_interface_signature_fn>("get_interface_signature");
    if (!get_signature) {
        write_log(log_error, "Plugin %s refusé : il ne porte pas de signature d'interface (construit pour une "
                             "autre version du programme)", library_path.c_str());
        return false;
    }
    const uint64_t theirs = get_signature(), ours = interface_signature();
    if (theirs == ours) return true;
    write_log(log_error, "Plugin %s refusé : construit pour une autre version du programme (signature "
                         "d'interface %016llx, celle du programme %016llx)",
              library_path.c_str(), static_cast<unsigned long long>(theirs), static_cast<unsigned long long>(ours));
    return false;
}

// Loads one library and binds it; false when it is passed over.
bool load_library(const std::string& library_path, const std::string& folder,
                  loaded_library& out) {
    void* handle = open_library(library_path);
    if (!handle) {
        const char* reason = dlerror();
        write_log(log_error, "Plugin %s non chargé : %s", library_path.c_str(), reason ? reason : "?");
        return false;
    }
    std::shared_ptr<plugin_library> library = acquire_library(handle);

    auto* get_sdk_version = library->bind<plugin_api::get_sdk_version_fn>("get_sdk_version");
    auto* get_handler_path = library->bind<plugin_api::get_handler_path_fn>("get_handler_path");
    auto* handle_request = library->bind<plugin_api::handle_request_fn>("handle_request");
    auto* handle_url = library->bind<plugin_api::handle_url_fn>("handle_url");
    auto* handle_content = library->bind<plugin_api::handle_content_fn>("handle_content");
    bool answers = handle_content || (get_handler_path && (handle_request || handle_url));
    if (!get_sdk_version || !answers) return false;
    // Checked before any other call into the library.
    if (!same_interface(*library, library_path)) return false;
    if (const int version = get_sdk_version(); version != 1) {
        write_log(log_error, "Plugin %s refusé : version d'interface %d, le programme attend la version 1",
                  library_path.c_str(), version);
        return false;
    }

    if (get_handler_path) {
        const char* path = get_handler_path();
        out.key = path ? path : "";
    } else {
        out.key = library_path;
    }
    out.folder = folder.substr(0, folder.size() - 1);
    plugin_entry& f = out.functions;
    f.handle_request = handle_request;
    f.handle_url = handle_url;
    f.handle_content = handle_content;
    append_items(*library, "get_handled_extension", out.extensions);
    append_items(*library, "get_handled_filename", out.filenames);
    append_items(*library, "get_handled_content", out.content_types);
    f.on_unload_plugin = library->bind<plugin_api::on_unload_plugin_fn>("on_unload_plugin");
    f.get_file_icon = library->bind<plugin_api::get_file_icon_fn>("get_file_icon");
    f.free_memory = library->bind<plugin_api::free_memory_fn>("free_memory");
    f.get_menu_title = library->bind<plugin_api::get_menu_title_fn>("get_menu_title");
    f.show_config = library->bind<plugin_api::show_config_fn>("show_config");
    f.get_description_text = library->bind<plugin_api::get_indexed_text_fn>("get_description_text");
    f.get_plugin_url = library->bind<plugin_api::get_indexed_text_fn>("get_plugin_url");
    f.get_icon_url = library->bind<plugin_api::get_indexed_text_fn>("get_icon_url");
    f.get_config_url = library->bind<plugin_api::get_indexed_text_fn>("get_config_url");
    f.get_page_kind = library->bind<plugin_api::get_page_kind_fn>("get_page_kind");
    out.unlisted = library->bind<void()>("do_not_list_in_extras") != nullptr;

    library->on_unload = f.on_unload_plugin;
    library->end_threads = library->bind<plugin_api::end_plugin_threads_fn>("end_plugin_threads");
    out.library = std::move(library);
    write_log(log_info, "Plugin %s chargé", library_path.c_str());
    return true;
}

std::string folder_path(const std::string& relative) {
    std::string path = get_full_path(relative);
    ensure_trailing_slash(path);
    return path;
}

void append_all(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// The page table of the last load_plugins, which /reload_plugins registers
// again.
std::atomic<const page_table*> loaded_pages{nullptr};

}  // namespace

void load_plugins(const page_table& pages) {
    loaded_pages = &pages;
    // Plug-in code runs outside the lock (a library's get_sdk_version may load
    // a whole plug-in set into its own copy); the table changes in one step.
    std::vector<loaded_library> loaded;
    dir_list folders;
    list_directory(folders, folder_path("plugins/"), true, false);
    for (const dir_entry& folder : folders) {
        if (folder.name == "../") continue;
        dir_list files;
        list_directory(files, folder_path("plugins/" + folder.name), false, false);
        for (const dir_entry& file : files) {
            std::string library_path = "plugins/" + folder.name + file.name;
            if (get_file_extension_lower(file.name) != ".so") continue;
            loaded_library library;
            if (load_library(library_path, folder.name, library)) loaded.push_back(std::move(library));
        }
    }

    std::unique_lock lock(the_plugin_host.table_lock);
    plugin_table& table = the_plugin_host.plugins;
    for (loaded_library& l : loaded) {
        plugin_entry& entry = table[l.key];
        if (entry.library && entry.library != l.library)
            the_plugin_host.superseded.push_back(entry.library);
        std::vector<std::string> extensions = std::move(entry.extensions);
        std::vector<std::string> filenames = std::move(entry.filenames);
        std::vector<std::string> content_types = std::move(entry.content_types);
        bool listed = entry.listed && !l.unlisted;
        entry = l.functions;
        entry.module = l.library->handle();
        entry.name = l.folder;
        entry.library = l.library;
        entry.listed = listed;
        append_all(extensions, l.extensions);
        append_all(filenames, l.filenames);
        append_all(content_types, l.content_types);
        entry.extensions = std::move(extensions);
        entry.filenames = std::move(filenames);
        entry.content_types = std::move(content_types);
    }
    for (const builtin_page& page : pages.builtin)
        if (table.find(page.path) == table.end()) register_path_handler(page.path, page.handler, page.kind);
}

void unload_plugins() {
    plugin_table entries;
    std::vector<std::shared_ptr<plugin_library>> superseded;
    {
        std::unique_lock lock(the_plugin_host.table_lock);
        free_handler_list(method_handlers);
        free_handler_list(path_handlers);
        free_handler_list(extension_handlers);
        entries.swap(the_plugin_host.plugins);
        superseded.swap(the_plugin_host.superseded);
    }
    // Outside the lock: on_unload_plugin may unload the library's own copy of
    // the set, and a nested call of this function finds the table empty.
    for (auto& [key, entry] : entries) entry.library.reset();
    superseded.clear();
}

void reload_plugins() {
    unload_plugins();
    static const page_table no_pages{};
    const page_table* pages = loaded_pages;
    load_plugins(pages ? *pages : no_pages);
}

}  // namespace qs

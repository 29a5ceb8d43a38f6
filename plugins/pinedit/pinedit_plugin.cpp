// The favourites editor: /favedit adds folders, files and plug-in pages to
// the favourites, deletes and orders them, and adds or removes their icons;
// the FavoritesEditor and AddFavPath tags fill its pages. The library loads
// the whole plug-in set into its own copy of the core, whose table the
// plug-in picker lists and whose plug-ins fill the editor's pages.
#include "favedit_request.h"
#include "favedit_tags.h"
#include "program/own_plugin_set.h"
#include "pages/plugin_dispatch.h"
#include "plugin_api.h"
#include "server/http_request.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return qs::load_own_plugin_set(); }

QS_PLUGIN_EXPORT void on_unload_plugin() { qs::unload_own_plugin_set(); }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/favedit"; }

QS_PLUGIN_EXPORT const char* get_handled_content(int i) {
    static const char* const types[] = {"FavoritesEditor", "AddFavPath"};
    return i >= 0 && i < 2 ? types[i] : nullptr;
}

QS_PLUGIN_EXPORT const char* get_description_text(int i) { return i == 0 ? "Edition des favoris" : nullptr; }

QS_PLUGIN_EXPORT const char* get_plugin_url(int) { return "/favedit"; }

QS_PLUGIN_EXPORT const char* get_icon_url(int) { return "$skin/images/favorites.gif"; }

QS_PLUGIN_EXPORT int get_page_kind(const char* uri) { return int(qs::pinedit::favedit_page_kind(uri ? uri : "")); }

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) { qs::pinedit::handle_favedit_request(*request); }

QS_PLUGIN_EXPORT char* handle_content(const char* tag, const char* page_uri) {
    return qs::copy_to_new_buffer(qs::pinedit::render_favedit_tag(tag ? tag : ""));
}

QS_PLUGIN_EXPORT void free_memory(char* buffer) { qs::release_buffer(buffer); }

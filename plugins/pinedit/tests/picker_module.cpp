// Test plug-ins for the plug-in picker. DESCRIBED: two pages, the first with
// its own link. BARE: a path, nothing else. CONTENT_ONLY: a content tag and no
// path, so its key is its library file.
#include "plugin_api.h"
#include "server/http_request.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }
QS_PLUGIN_EXPORT char* handle_content(const char*, const char*) { return nullptr; }
QS_PLUGIN_EXPORT void free_memory(char*) {}

#ifndef CONTENT_ONLY
QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) { request->send_not_found(); }
#endif

#ifdef DESCRIBED
QS_PLUGIN_EXPORT const char* get_handler_path() { return "/meteo"; }
QS_PLUGIN_EXPORT const char* get_description_text(int i) {
    static const char* const titles[] = {"Météo & co", "Prévisions <7 jours>"};
    return i >= 0 && i < 2 ? titles[i] : nullptr;
}
QS_PLUGIN_EXPORT const char* get_plugin_url(int i) { return i == 0 ? "/meteo?dpt=75&x=1" : nullptr; }
#endif

#ifdef BARE
QS_PLUGIN_EXPORT const char* get_handler_path() { return "/nu"; }
#endif

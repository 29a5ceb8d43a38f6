// Test plug-ins for /extras. With DESCRIBED: two entries with icons, the
// first with a settings link. Without: no description at all.
#include "plugin_api.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }
QS_PLUGIN_EXPORT char* handle_content(const char*, const char*) { return nullptr; }
QS_PLUGIN_EXPORT void free_memory(char*) {}

#ifdef DESCRIBED
QS_PLUGIN_EXPORT const char* get_description_text(int i) {
    static const char* const titles[] = {"Signets", "Météo"};
    return i >= 0 && i < 2 ? titles[i] : nullptr;
}
QS_PLUGIN_EXPORT const char* get_icon_url(int i) { return i == 0 ? "$skin/images/bookmarks.gif" : nullptr; }
QS_PLUGIN_EXPORT const char* get_plugin_url(int i) { return i == 0 ? "/bookmark" : "/meteo"; }
QS_PLUGIN_EXPORT const char* get_config_url(int i) { return i == 1 ? "meteo?dpt=config" : nullptr; }
#endif

#ifdef HIDDEN
QS_PLUGIN_EXPORT void do_not_list_in_extras() {}
#endif

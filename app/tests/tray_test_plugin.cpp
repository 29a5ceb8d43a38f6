// Test plug-ins for the tray's Extensions menu and its plug-in picker, built
// from this one source: HANDLER_PATH, and the flags WITH_SHOW_CONFIG,
// MENU_TITLE, PAGES (three described pages with links), ONE_PAGE (one
// described page, no link) and UNLISTED. show_config writes
// "<name> show_config app=<1|0>" to the file named by QS_TEST_EVENTS, 1 when
// the program's Qt application is there for the plug-in's own dialogs.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "plugin_api.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }
QS_PLUGIN_EXPORT const char* get_handler_path() { return HANDLER_PATH; }
// The loader keeps only plug-ins that answer something.
QS_PLUGIN_EXPORT char* handle_content(const char*, const char*) { return nullptr; }
QS_PLUGIN_EXPORT void free_memory(char*) {}

#ifdef WITH_SHOW_CONFIG
QS_PLUGIN_EXPORT void show_config() {
    const char* path = std::getenv("QS_TEST_EVENTS");
    if (!path) return;
    if (std::FILE* events = std::fopen(path, "a")) {
        std::fprintf(events, "%s show_config app=%d\n", PLUGIN_NAME, QCoreApplication::instance() ? 1 : 0);
        std::fclose(events);
    }
}
#endif

#ifdef MENU_TITLE
QS_PLUGIN_EXPORT const char* get_menu_title() { return MENU_TITLE; }
#endif

#ifdef PAGES
QS_PLUGIN_EXPORT const char* get_description_text(int i) {
    static const char* const titles[] = {"Favoris", "Signets", "Météo"};
    return i >= 0 && i < 3 ? titles[i] : nullptr;
}
QS_PLUGIN_EXPORT const char* get_plugin_url(int i) {
    static const char* const links[] = {"/favedit", "/bookmark?action=list", "/meteo"};
    return i >= 0 && i < 3 ? links[i] : nullptr;
}
#endif

#ifdef ONE_PAGE
QS_PLUGIN_EXPORT const char* get_description_text(int i) { return i == 0 ? ONE_PAGE : nullptr; }
#endif

#ifdef UNLISTED
QS_PLUGIN_EXPORT void do_not_list_in_extras() {}
#endif

// DVDs on the box: /dvd finds the discs in the drives, shows a disc's page
// (its title, audio languages, subtitles and title sets) and plays the chosen
// title set through the main program; the tray menu's "Lecture de DVD" item
// edits the page's defaults. The folder browser links DVD folders and files
// here by the names and extensions below.
#include <cstring>

#include "dvd_request.h"
#include "plugin_api.h"
#include "server/http_request.h"
#include "setup_dialog.h"
#include "util/handlers.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/dvd"; }

// A disc's page may play at once; only the bare /dvd looks for the discs.
QS_PLUGIN_EXPORT int get_page_kind(const char* uri) {
    return int(uri && std::strchr(uri, '?') ? qs::page_kind::changes : qs::page_kind::plain);
}

QS_PLUGIN_EXPORT const char* get_handled_extension(int i) {
    static const char* const extensions[] = {".ifo", ".vob", ".bup", ".iso"};
    return i >= 0 && i < 4 ? extensions[i] : nullptr;
}

QS_PLUGIN_EXPORT const char* get_handled_filename(int i) { return i == 0 ? "video_ts" : nullptr; }

QS_PLUGIN_EXPORT const char* get_file_icon(const char*) { return "$skin/images/dvd-small.gif"; }

QS_PLUGIN_EXPORT const char* get_menu_title() { return "Lecture de DVD"; }

QS_PLUGIN_EXPORT void show_config() { qs::videodisc::show_setup_dialog(); }

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
    qs::videodisc::handle_dvd_request(*request, qs::list_drives());
}

QS_PLUGIN_EXPORT void do_not_list_in_extras() {}

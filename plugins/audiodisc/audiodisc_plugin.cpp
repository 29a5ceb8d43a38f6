// Audio CDs on the box: /cdda finds the drives that hold one and plays the
// only disc at once (showing its album when the CD database knows it), lets
// the user pick among several, or says there is none; /cdda?<drive> plays
// that drive. The main program plays the disc's playlist.
#include "cdda_request.h"
#include "platform/cd_device.h"
#include "platform/drives.h"
#include "plugin_api.h"
#include "server/http_request.h"
#include "util/handlers.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/cdda"; }

// Every /cdda request may play a disc at once.
QS_PLUGIN_EXPORT int get_page_kind(const char*) { return int(qs::page_kind::changes); }

QS_PLUGIN_EXPORT const char* get_handled_extension(int) { return nullptr; }

QS_PLUGIN_EXPORT const char* get_file_icon(const char*) { return "$skin/images/dvd-small.gif"; }

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
    qs::audiodisc::handle_cdda_request(*request, qs::cd_device::list_drives(), qs::list_drives());
}

QS_PLUGIN_EXPORT void do_not_list_in_extras() {}

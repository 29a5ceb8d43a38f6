// A plug-in that handles disc images and VIDEO_TS folders and gives them an
// icon, for the folder listing's AllowPlugins case.
#include "pages/plugin_dispatch.h"
#include "plugin_api.h"
#include "server/http_request.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }
QS_PLUGIN_EXPORT const char* get_handler_path() { return "/disque"; }
QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) { request->send_not_found(); }
QS_PLUGIN_EXPORT const char* get_handled_extension(int i) { return i == 0 ? ".iso" : nullptr; }
QS_PLUGIN_EXPORT const char* get_handled_filename(int i) { return i == 0 ? "VIDEO_TS" : nullptr; }
QS_PLUGIN_EXPORT const char* get_file_icon(const char* name) { return "$skin/disque.gif"; }
QS_PLUGIN_EXPORT void free_memory(char* buffer) { qs::release_buffer(buffer); }

// The weather forecast of a French department on the box (/meteo), reached
// from the extras page through the wait page, since the provider can take
// seconds to answer.
#include "forecast_page.h"
#include "plugin_about_box.h"
#include "plugin_api.h"
#include "server/http_request.h"
#include "util/handlers.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/meteo"; }

// Shows another site's content: a request from it proves nothing.
QS_PLUGIN_EXPORT int get_page_kind(const char*) { return int(qs::page_kind::shows_outside_content); }

QS_PLUGIN_EXPORT const char* get_description_text(int i) { return i == 0 ? "Météo" : nullptr; }

QS_PLUGIN_EXPORT const char* get_plugin_url(int) { return "/wait?/meteo"; }

QS_PLUGIN_EXPORT const char* get_icon_url(int) { return "/plugins/meteo/im_meteo/meteo.gif"; }

// Relative to the extras page: /meteo with the form alone.
QS_PLUGIN_EXPORT const char* get_config_url(int) { return "meteo?dpt=config"; }

QS_PLUGIN_EXPORT void show_config() { qs::show_plugin_about_box("Météo"); }

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
    qs::weather::serve_weather_page(*request);
}

// The Clock tag: the PC's local time of day, for any page of a skin. The
// tag's attributes change nothing.
#include <ctime>

#include "clock_text.h"
#include "pages/plugin_dispatch.h"
#include "plugin_api.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handled_content(int i) { return i == 0 ? "Clock" : nullptr; }

QS_PLUGIN_EXPORT char* handle_content(const char* tag, const char* page_uri) {
    return qs::copy_to_new_buffer(qs::timeofday::format_time_of_day(std::time(nullptr)));
}

QS_PLUGIN_EXPORT void free_memory(char* buffer) { qs::release_buffer(buffer); }

QS_PLUGIN_EXPORT void do_not_list_in_extras() {}

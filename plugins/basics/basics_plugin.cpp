// Special folders and drives: the SpecialFolders and DrivesList tags that let
// a skin's home page reach every folder of the PC.
#include "basics_tags.h"
#include "pages/plugin_dispatch.h"
#include "plugin_api.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handled_content(int i) {
    static const char* const types[] = {"SpecialFolders", "DrivesList"};
    return i >= 0 && i < 2 ? types[i] : nullptr;
}

QS_PLUGIN_EXPORT char* handle_content(const char* tag, const char* page_uri) {
    return qs::copy_to_new_buffer(qs::basics::render_basics_tag(tag ? tag : ""));
}

QS_PLUGIN_EXPORT void free_memory(char* buffer) { qs::release_buffer(buffer); }

QS_PLUGIN_EXPORT void do_not_list_in_extras() {}

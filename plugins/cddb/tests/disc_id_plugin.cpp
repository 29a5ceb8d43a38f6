// A plug-in that reads discs through its own copy of the CD database library,
// so that tests read them through several modules of the real program at
// once. Its path is its file name: copies named disc_a.so and disc_b.so
// answer /disc_a?<image> and /disc_b?<image> with the disc id in hex, or
// "none".
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "cddb.h"
#include "plugin_api.h"
#include "server/http_request.h"
#include "util/url.h"

namespace {

std::string path_from_file_name() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&path_from_file_name), &info) || !info.dli_fname) return "/disc";
    std::string name = info.dli_fname;
    name = name.substr(name.rfind('/') + 1);
    return "/" + name.substr(0, name.find('.'));
}

}  // namespace

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handler_path() {
    static const std::string path = path_from_file_name();
    return path.c_str();
}

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
    const size_t query = request->uri.find('?');
    std::string image = query == std::string::npos ? "" : request->uri.substr(query + 1);
    qs::percent_decode(image);
    qs::disc_id id = 0;
    char text[16] = "none";
    if (qs::get_disc_id(id, image)) std::snprintf(text, sizeof text, "%08x", id);
    request->begin_html_page();
    request->output->put(text);
    request->finish_response();
}


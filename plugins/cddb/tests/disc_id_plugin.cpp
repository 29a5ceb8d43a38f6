// A plug-in that reads discs through its own copy of the CD database library,
// so that tests read them through several modules of the real program at
// once. Its path is its file name: copies named disc_a.so and disc_b.so
// answer /disc_a?<image> and /disc_b?<image> with the disc id in hex, or
// "none"; /disc_a?lookup=<image> looks the disc up in the CD database and
// answers its album, or "none".
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "cddb.h"
#include "plugin_api.h"
#include "server/http_request.h"
#include "util/url.h"

namespace {

constexpr std::string_view lookup = "lookup=";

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
    std::string answer = "none";
    if (image.starts_with(lookup)) {
        qs::album_info album;
        if (album.lookup_album(image.substr(lookup.size()))) answer = album.album_label();
    } else {
        qs::disc_id id = 0;
        char text[16];
        if (qs::get_disc_id(id, image)) answer = (std::snprintf(text, sizeof text, "%08x", id), text);
    }
    request->begin_html_page();
    request->output->put(answer);
    request->finish_response();
}


/*
 * Serves the skin's files for a request. handle_skin_request strips the query and a leading
 * "/skin" and picks the best template file for what is left. It then sends the settings page
 * rewritten for the optical output, or renders a template found inside the template folders, or
 * rewrites the request's URI to the file and hands it to the static file handler.
 */
#include "pages/skin_page.h"

#include <fstream>

#include "base/errors.h"
#include "base/files.h"
#include "base/paths.h"
#include "pages/page_paths.h"
#include "pages/template_engine.h"
#include "playback/background_media.h"
#include "server/http_request.h"
#include "server/static_files.h"
#include "util/settings.h"
#include "util/skin.h"
#include "util/text.h"

namespace qs {

namespace {

// The audio settings page for the optical output: the digital sound track
// wherever the page names the analogue one.
[[noreturn]] void send_optical_settings_page(http_request& request, const std::string& file) {
    put_skin_background(false, false);
    request.begin_html_page();
    std::ifstream input(get_full_path(file), std::ios::binary);
    if (!input) throw estream("cannot open " + file);
    std::string line;
    while (std::getline(input, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Line endings become LF and every analogue audio parameter becomes the digital one. No
        // other template processing happens on this page.
        replace_all(line, "69(en,mp2)", "69(en,ac3)");
        request.output->put(line);
        request.output->put('\n');
    }
    request.finish_response();
}

}  // namespace

void handle_skin_request(http_request& request) {
    std::string path = request.uri;
    size_t mark = path.rfind('?');
    if (mark != std::string::npos) path.erase(mark);
    // The extension is taken after the query is cut off, so "/skin/x.html?a=b" still counts as a
    // template.
    std::string extension = get_file_extension_lower(path);
    // Erasing five bytes keeps the slash: "/skin/a.css" becomes "/a.css", and substr(1) then
    // passes "a.css".
    if (path.rfind("/skin/", 0) == 0) path.erase(0, 5);
    std::string file = get_best_template_file(path.substr(1), "");
    std::string optical = read_setting(settings_file, "Settings", "OpticalOutput", "0");

    // Only the exact URI "/settings.html" with no query is rewritten, and the setting is read
    // again on every request.
    if (request.uri == "/settings.html" && optical == "1") send_optical_settings_page(request, file);
    if (extension == ".tpl" || extension == ".html") {
        // A template is read only from the skins (or plug-in) folders.
        if (!is_inside_template_folders(file)) request.send_not_found();
        put_skin_background(false, false);
        request.begin_html_page();
        render_template_file(request, file);
        request.finish_response();
    }
    ensure_leading_slash(file);
    request.uri = file;
    request.parse_request_uri();
    handle_file_request(request);
}

}  // namespace qs

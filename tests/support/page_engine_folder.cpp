/*
 * Sets up a page-engine program folder and runs GET requests through it in memory. The member
 * scoped_current_folder has already made the temporary folder current before the constructor makes
 * plugins/ in it. add_plugin and add_staged_plugin copy built libraries into plugins/<folder>/,
 * overwriting any earlier copy. request_page_from builds an http_request on an in-memory stream,
 * parses its URI and calls the handler, recording the status of any ehttp thrown. The written text
 * is read only once the request has gone out of scope.
 */
#include "support/page_engine_folder.h"


#include <filesystem>

#include "base/errors.h"
#include "base/stream.h"
#include "pages/dispatcher.h"
#include "pages/plugin_host.h"
#include "server/http_request.h"

namespace qs::test {

namespace fs = std::filesystem;

page_engine_folder::page_engine_folder() { dir.make_dir("plugins"); }

page_engine_folder::~page_engine_folder() { unload_plugins(); }

void page_engine_folder::add_plugin(const std::string& plugin, const std::string& folder,
                                    std::string file) {
    if (file.empty()) file = plugin + ".so";
    dir.make_dir("plugins/" + folder);
    fs::copy_file(std::string(QS_TEST_PLUGIN_DIR) + "/plugin_host/" + plugin + ".so",
                  dir.path("plugins/" + folder + "/" + file), fs::copy_options::overwrite_existing);
}

void page_engine_folder::add_staged_plugin(const std::string& folder, const std::string& file) {
    dir.make_dir("plugins/" + folder);
    fs::copy_file(std::string(QS_STAGE_DIR) + "/plugins/" + folder + "/" + file,
                  dir.path("plugins/" + folder + "/" + file), fs::copy_options::overwrite_existing);
}

std::string page_answer::body() const {
    size_t end = text.find("\r\n\r\n");
    // Without a blank line ending the head, the whole text counts as the body.
    return end == std::string::npos ? text : text.substr(end + 4);
}

page_answer request_page(const std::string& uri, const std::string& referer) {
    return request_page_from([](http_request& request) { dispatch_request(request); }, uri, referer);
}

page_answer request_page_from(const std::function<void(http_request&)>& handler, const std::string& uri,
                              const std::string& referer) {
    outmemory out;
    page_answer answer;
    {
        http_request request(nullptr, &out, ipaddress{});
        request.method_text = "GET";
        request.host = "box";
        request.uri = uri;
        request.referer = referer;
        try {
            request.parse_request_uri();
            handler(request);
        } catch (const ehttp& e) {
            // When the handler returns normally, status stays -1; the text written before a throw
            // is still kept.
            answer.status = e.status;
        }
    }
    answer.text = out.text();
    return answer;
}

}  // namespace qs::test

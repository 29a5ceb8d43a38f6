#pragma once
// A program folder for a page-engine test: a temporary folder made the current
// folder (plug-ins, skins and templates resolve there), with the test
// plug-ins of tests/plugin_host or real ones copied into
// plugins/<folder>/<file>, and requests run through the dispatcher on
// in-memory output.
#include <functional>
#include <string>

#include "support/box_referer.h"
#include "support/current_folder.h"
#include "support/temp_folder.h"

namespace qs {
class http_request;
}

namespace qs::test {

class page_engine_folder {
public:
    page_engine_folder();
    // Unloads this module's plug-ins and returns to the previous folder.
    ~page_engine_folder();
    page_engine_folder(const page_engine_folder&) = delete;
    page_engine_folder& operator=(const page_engine_folder&) = delete;

    // Copies the test plug-in <plugin>.so to plugins/<folder>/<file> (file
    // defaults to <plugin>.so).
    void add_plugin(const std::string& plugin, const std::string& folder, std::string file = "");
    // Copies the built plug-in plugins/<folder>/<file> of the staged program
    // folder to the same place here.
    void add_staged_plugin(const std::string& folder, const std::string& file);

    temp_folder dir;

private:
    scoped_current_folder inside_{dir.path()};
};

struct page_answer {
    int status = -1;   // the ehttp status that ended the response
    std::string text;  // everything written, head and body
    // The body after the header block.
    std::string body() const;
};

// Dispatches GET <uri> HTTP/1.0 (Host "box") as the request cycle does,
// with that Referer as the request keeps it ("" for none).
page_answer request_page(const std::string& uri, const std::string& referer = box_home_page);
// The same request handed to a handler of the test's own instead.
page_answer request_page_from(const std::function<void(http_request&)>& handler, const std::string& uri,
                              const std::string& referer = box_home_page);

}  // namespace qs::test

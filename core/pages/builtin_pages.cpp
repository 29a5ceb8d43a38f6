#include "pages/builtin_pages.h"

#include "server/http_request.h"
#include "server/static_files.h"

namespace qs {

namespace {

// Stands in for the pages whose handlers are not written yet: their paths
// stay taken (a plug-in key can still replace them) and answer 404.
void page_not_built(http_request& request) { request.send_not_found(); }

}  // namespace

const std::vector<builtin_page>& builtin_pages() {
    static const std::vector<builtin_page> pages = {
        {"/", handle_file_request},
        {"/about", page_not_built},
        {"/play", page_not_built},
        {"/slideshow", page_not_built},
        {"/control", page_not_built},
        {"/config", page_not_built},
        {"/seek", page_not_built},
        {"/tools", page_not_built},
        {"/wait", page_not_built},
        {"/extras", page_not_built},
        {"/skin", page_not_built},
        {"/play.html", page_not_built},
        {"/settings.html", page_not_built},
    };
    return pages;
}

}  // namespace qs

#include "program/builtin_pages.h"

#include "pages/about_page.h"
#include "pages/config_page.h"
#include "pages/control_page.h"
#include "pages/extras_page.h"
#include "pages/play_page.h"
#include "pages/skin_page.h"
#include "pages/tools_page.h"

#include "server/http_request.h"
#include "server/static_files.h"

namespace qs {

const page_table& builtin_pages() {
    using enum page_kind;
    // What each page is to the guard of the pages that change something.
    // The settings page saves only with the token of a page it rendered, to
    // the PC alone: no Referer is proof enough for it, and none is needed.
    static const page_table pages = {{
        {"/", handle_file_request, plain},
        {"/about", handle_about_request, plain},
        {"/play", handle_play_request, changes},
        {"/slideshow", handle_play_request, changes},
        {"/control", handle_control_request, changes},
        {"/config", handle_config_request, plain},
        {"/seek", handle_seek_request, changes},
        {"/tools", handle_tools_request, changes},
        {"/wait", handle_wait_request, forwards},
        {"/extras", handle_extras_request, plain},
        {"/skin", handle_skin_request, plain},
        {"/play.html", handle_skin_request, plain},
        {"/settings.html", handle_skin_request, plain},
    }};
    return pages;
}

}  // namespace qs

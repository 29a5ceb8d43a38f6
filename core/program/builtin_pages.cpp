#include "program/builtin_pages.h"

#include "pages/about_page.h"
#include "pages/config_page.h"
#include "pages/control_page.h"
#include "pages/extras_page.h"
#include "pages/plugin_dispatch.h"
#include "pages/play_page.h"
#include "pages/skin_page.h"
#include "pages/tools_page.h"

#include "server/http_request.h"
#include "server/static_files.h"

namespace qs {

const page_table& builtin_pages() {
    static const page_table pages = {handle_plugin_request, {
        {"/", handle_file_request},
        {"/about", handle_about_request},
        {"/play", handle_play_request},
        {"/slideshow", handle_play_request},
        {"/control", handle_control_request},
        {"/config", handle_config_request},
        {"/seek", handle_seek_request},
        {"/tools", handle_tools_request},
        {"/wait", handle_wait_request},
        {"/extras", handle_extras_request},
        {"/skin", handle_skin_request},
        {"/play.html", handle_skin_request},
        {"/settings.html", handle_skin_request},
    }};
    return pages;
}

}  // namespace qs

/*
 * Answers requests under /favedit. It strips the handler path from the URI, takes the command up
 * to the query and parses the query. It then runs the command through run_favedit_command and
 * turns the page that comes back into an HTTP answer. A saved change answers with See Other to
 * /favedit. Refusals, a failed save and the plug-in picker are built here as blank pages, and the
 * form pages are mapped to their skin templates. favedit_page_kind tells callers whether a URI
 * only shows the list or is a command.
 */
#include "favedit_request.h"

#include "base/textmap.h"
#include "favedit_commands.h"
#include "pages/blank_page.h"
#include "pages/plugin_host.h"
#include "plugin_picker.h"
#include "server/http_request.h"
#include "util/favorites.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::pinedit {

namespace {

constexpr std::string_view handler_path = "/favedit";

constexpr const char* refused_link_text =
    "<p align=left>Ce lien ne mène pas à une page de Quillstream : le favori n'a pas été ajouté.</p>"
    "<p align=left><a href=/favedit>Retour</a></p>";

// unstorable_favorite_text is HTML-escaped because it goes into the page as text.
std::string refused_text_page() {
    return std::string("<p align=left>Ce favori ") + html_escape(unstorable_favorite_text) +
           " Il n'a pas été ajouté.</p><p align=left><a href=/favedit>Retour</a></p>";
}

// One trailing period is dropped so the sentence has exactly one after the reason. For example
// "disque plein." gives "...: disque plein. Rien n'a été changé."
std::string save_failed_page(std::string why) {
    if (last_char(why) == '.') drop_last_char(why);
    return "<p align=left>Les favoris n'ont pas pu être enregistrés : " + html_escape(why) +
           ". Rien n'a été changé.</p><p align=left><a href=/favedit>Retour</a> &nbsp; "
           "<a href=/skin/home.tpl>Accueil</a></p>";
}

// Only the four form pages have templates of their own. saved, list and every other page fall back
// to favedit_list.tpl.
const char* template_of(favedit_page page) {
    switch (page) {
    case favedit_page::add_folder_root: return "favedit_addpath_root.tpl";
    case favedit_page::add_folder: return "favedit_addpath.tpl";
    case favedit_page::add_file_root: return "favedit_addfile_root.tpl";
    case favedit_page::add_file: return "favedit_addfile.tpl";
    default: return "favedit_list.tpl";
    }
}

// The URI without the path's own "/favedit": a folder of that name in a
// query value stays whole.
std::string_view without_handler_path(std::string_view uri) {
    // Only a leading "/favedit" is removed. "/favedit/add_folder?path=/favedit" becomes
    // "/add_folder?path=/favedit", and a URI without that prefix is returned as it is.
    if (uri.starts_with(handler_path)) uri.remove_prefix(handler_path.size());
    return uri;
}

// The command: what follows "/favedit", up to the query.
std::string_view command_of(std::string_view uri_without_path) {
    // With no '?', find returns npos and substr takes the whole rest of the URI.
    return uri_without_path.substr(0, uri_without_path.find('?'));
}

}  // namespace

page_kind favedit_page_kind(std::string_view uri) {
    std::string_view command = command_of(without_handler_path(uri));
    // Only "" and "/" are plain: "/favedit?x=1" gives command "" and is plain, while
    // "/favedit/delete?id=2" is a change. Any other command counts as a change, even one
    // run_favedit_command ignores.
    return command.empty() || command == "/" ? page_kind::plain : page_kind::changes;
}

void handle_favedit_request(http_request& request) {
    // The URI is rewritten first, so the command and the query parsed next come from the text
    // after "/favedit".
    request.uri = std::string(without_handler_path(request.uri));
    const std::string command(command_of(request.uri));
    textmap query;
    parse_query_string(request.uri, query);

    std::string failure;
    // failure is filled only when the result is save_failed, and is then used by save_failed_page.
    favedit_page page = run_favedit_command(command, query, &failure);
    // The list, which changes nothing, is asked for again: a reload of the
    // page the box then shows repeats no change.
    if (page == favedit_page::saved) request.send_see_other(std::string(handler_path));
    if (page == favedit_page::plugin_picker) send_blank_page(request, plugin_picker_text(the_plugin_host.snapshot()));
    if (page == favedit_page::refused_link) send_blank_page(request, refused_link_text);
    if (page == favedit_page::refused_text) send_blank_page(request, refused_text_page());
    if (page == favedit_page::save_failed) send_blank_page(request, save_failed_page(failure));
    send_skin_template(request, template_of(page));
}

}  // namespace qs::pinedit

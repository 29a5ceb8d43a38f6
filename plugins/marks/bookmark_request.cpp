#include "bookmark_request.h"

#include "base/textmap.h"
#include "bookmarks_file.h"
#include "pages/blank_page.h"
#include "pages/page_paths.h"
#include "pages/state_changes.h"
#include "playback/vlc_status.h"
#include "server/http_request.h"
#include "util/url.h"

namespace qs::marks {

namespace {

constexpr const char* bookmarks_page = "/bookmark?action=list";

// The page the box shows after "set", which returns to the play page.
std::string set_answer(const std::string& outcome, const std::string& explanation) {
    return "<meta http-equiv=\"refresh\" content=\"4;url=/play.html\">"
           "<table align=center><tr><td valign=top align=right><img src=/skin/images/bookmarks.gif></td><td>" +
           outcome + "</td></tr></table><p align=center>" + explanation + "</p>";
}

// A bookmark needs the media and the second: when VLC's status could not be
// read (or nothing plays) nothing is stored, and the page says so.
std::string set_bookmark() {
    std::string media, uri, state, length, time;
    if (!read_vlc_status(media, uri, state, length, time) || uri.empty() || time.empty())
        return set_answer("Signet non sauvegardé", "VLC ne lit rien en ce moment :<br>il n'y a rien à marquer.");
    if (add_bookmark(uri, time).empty())
        return set_answer("Signet non sauvegardé", "Le fichier des signets n'a pas pu être écrit.");
    return set_answer("Signet sauvegardé",
                      "Pour accéder à vos signets, choisissez<br>l'icône Signets dans la page des Extensions");
}

textmap query_of(std::string_view uri) {
    textmap query;
    parse_query_string(uri, query);
    return query;
}

}  // namespace

page_kind bookmark_page_kind(std::string_view uri) {
    return textmap_get(query_of(uri), "action") == "list" ? page_kind::plain : page_kind::changes;
}

void handle_bookmark_request(http_request& request) {
    const textmap query = query_of(request.uri);
    const std::string action = textmap_get(query, "action");
    if (action == "list") send_skin_template(request, "bookmarks.tpl");
    if (action == "set") send_blank_page(request, set_bookmark());
    if (action == "delete") {
        delete_bookmark(textmap_get(query, "id"));
        // Only a page of this server that changes nothing: any other back
        // address shows the bookmarks.
        std::string back = textmap_get(query, "backurl");
        redirect_internally(request, is_page_to_return_to(back) ? back : bookmarks_page);
    }
    request.send_not_found();
}

}  // namespace qs::marks

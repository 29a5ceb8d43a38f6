/*
 * Builds the refusal page for a play that would put nothing playable into the playlist. Every path
 * ends in show_refusal, which logs a warning and then sends the blank page with the file's name,
 * the reason and a link back to a folder. fault_reason turns an entry_fault into the reason text,
 * and folder_of picks the link's folder from the path. The two refuse_ functions first ask
 * playlist_entry_fault and simply return when something would play, so callers can run them before
 * starting playback.
 */
#include "pages/unplayable_page.h"

#include <algorithm>

#include "base/files.h"
#include "pages/blank_page.h"
#include "playback/play_check.h"
#include "server/http_request.h"
#include "util/log.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

// Extensions longer than this are left out of the reason: "mkv" is quoted, a 13-character
// extension is not.
constexpr size_t max_named_extension = 12;

std::string fault_reason(const std::string& path, entry_fault why) {
    switch (why) {
    case entry_fault::line_break:
        // Only the last path component is searched for CR or LF; when it has none, the reason
        // names the folder's path instead of the file's name.
        return std::string(get_last_path_component(path).find_first_of("\r\n") != std::string::npos
                               ? "son nom"
                               : "le chemin de son dossier") +
               " contient un retour à la ligne, qu'une liste de lecture ne peut pas contenir";
    case entry_fault::not_an_item:
        return "ce n'est ni un chemin de fichier ni une adresse que VLC lit";
    case entry_fault::unknown_kind: {
        const std::string extension = get_file_extension_lower(path);
        if (extension.empty()) return "il n'a pas d'extension qui dise s'il est une vidéo, une musique ou une image";
        // Named when short enough to be read on the screen.
        const std::string named = extension.size() <= max_named_extension ? " « " + extension + " »" : "";
        return "son extension" + named + " n'est dans aucune liste de vidéos, de musiques ou d'images";
    }
    case entry_fault::unreadable:
        return "FFmpeg n'y trouve ni vidéo ni musique : le fichier est abîmé, incomplet, ou d'un autre type que "
               "ne le dit son extension";
    // none, and any value outside the listed cases, gives an empty reason.
    case entry_fault::none: break;
    }
    return "";
}

// The page and the log line; `folder` is where its link leads back to. The
// name, however long, keeps to one line of the screen, the reason below it.
[[noreturn]] void show_refusal(http_request& request, const std::string& path, const std::string& folder,
                               const std::string& reason) {
    // The log gets the raw path and reason, while the page passes both through printable_text and
    // html_escape. The folder is url_encoded for the query string and then html_escaped for the
    // attribute.
    write_log(log_warning, "Lecture impossible de [%s] : %s", path.c_str(), reason.c_str());
    const std::string name = printable_text(get_last_path_component(path));
    send_blank_page(request, "<div class=clip>« " + html_escape(name) + " »</div>\n<p>ne peut pas être lu : " +
                                 html_escape(printable_text(reason)) +
                                 ".</p>\n<p><a focused href=\"/list?path=" + html_escape(url_encode(folder)) +
                                 "\" tvid=\"2\" accesskey=\"2\"><span class=num>2</span> Retour au dossier</a></p>");
}

// Keeps the trailing slash: "/a/b/c.mkv" gives "/a/b/". A path with no slash gives "".
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

void show_unplayable(http_request& request, const std::string& path, entry_fault why) {
    show_refusal(request, path, folder_of(path), fault_reason(path, why));
}

void show_stopped_by_vlc(http_request& request, const std::string& path, const std::string& vlc_reason) {
    show_refusal(request, path, folder_of(path), vlc_stop_explanation(vlc_reason));
}

// show_unplayable does not return, so reaching the end of this function means the file would play.
void refuse_unplayable_file(http_request& request, const std::string& path) {
    const entry_fault why = playlist_entry_fault(path);
    if (why != entry_fault::none) show_unplayable(request, path, why);
}

void refuse_nothing_to_play(http_request& request, const std::string& target, bool target_is_folder,
                            bool slideshow, const playlist_entries& entries) {
    // One playable entry is enough. An empty list makes any_of false and so leads to a refusal.
    const bool some_plays = std::any_of(entries.begin(), entries.end(), [](const playlist_entry& entry) {
        return playlist_entry_fault(entry.path) == entry_fault::none;
    });
    if (some_plays) return;
    // show_refusal does not return, so a folder never falls through to the file case below. Its
    // link leads into the folder itself, target plus "/".
    if (target_is_folder)
        show_refusal(request, target, target + "/",
                     slideshow ? "ce dossier ne contient aucune image"
                               : "ce dossier ne contient aucun fichier à lire");
    // A file that would play, yet is not among its folder's files.
    const bool hidden = get_last_path_component(target).rfind('.', 0) == 0;
    // rfind('.', 0) == 0 is a starts-with test: ".notes.mp3" counts as hidden, "a.mp3" does not.
    show_refusal(request, target, folder_of(target),
                 hidden ? "c'est un fichier caché, que la liste de son dossier ne donne pas"
                        : "il ne figure pas dans la liste de son dossier");
}

}  // namespace qs

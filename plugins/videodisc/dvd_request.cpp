#include "dvd_request.h"

#include "base/decimal.h"
#include "base/files.h"
#include "base/textmap.h"
#include "dvd_disc.h"
#include "dvd_drives.h"
#include "dvd_page.h"
#include "dvd_playlist.h"
#include "pages/blank_page.h"
#include "pages/main_program_play.h"
#include "pages/unplayable_page.h"
#include "platform/disc_address.h"
#include "playback/playlist.h"
#include "server/http_request.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"
#include "vlc_stream_ids.h"

namespace qs::videodisc {

namespace {

[[noreturn]] void answer_no_dvd(http_request& request) {
    send_blank_page(request, "<p align=center>Pas de DVD trouvé</p>"
                             "<p align=center><a focused href=/list?>Retour</a></p>");
}

[[noreturn]] void answer_invalid_dvd(http_request& request) {
    send_blank_page(request, "<p align=center>Ceci ne semble pas être un DVD valide.</p>"
                             "<p align=center><a focused href=/dvd>Retour</a></p>");
}

[[noreturn]] void answer_drive_choice(http_request& request, const std::vector<dvd_drive>& found) {
    std::string text = "<p align=center>Plusieurs DVD ont été trouvés, sélectionnez<br>"
                       "celui que vous désirez visionner.</p>";
    for (const auto& drive : found)
        text += "<p align=center><a href=/dvd?" + url_encode(drive.dvd_path) + ">[" + html_escape(drive.name) +
                "] " + html_escape(prettify_label(drive.label)) + "</a></p>";
    send_blank_page(request, text);
}

[[noreturn]] void scan_drives(http_request& request, const std::vector<drive_info>& drives, int title_set) {
    std::vector<dvd_drive> found = find_dvd_drives(drives);
    if (found.size() == 1) render_dvd_page(found[0].dvd_path, title_set, request);
    if (found.size() > 1) answer_drive_choice(request, found);
    answer_no_dvd(request);
}

// A path that could carry a playlist line of its own is refused: a name with
// a line break gets the page that says why (no file name holds a NUL).
void refuse_line_breaks(http_request& request, const std::string& path) {
    if (path.find('\0') != std::string::npos) request.send_bad_request();
    if (path.find_first_of("\r\n") != std::string::npos) show_unplayable(request, path, entry_fault::line_break);
}

// A stream number of the query: a whole number from 0, else the default.
int stream_number(const std::string& text, int default_number) {
    int number = decimal_int(text);
    return number < 0 ? default_number : number;
}

// Whether the folder holds a DVD's tables (VIDEO_TS.IFO), as a VIDEO_TS
// folder does.
bool holds_dvd_tables(const std::string& folder) {
    return classify_path(folder + "/VIDEO_TS.IFO") == path_file || classify_path(folder + "/video_ts.ifo") == path_file;
}

// The files of a DVD's folder, which are never a disc image.
bool is_dvd_part_file(const std::string& path) {
    const std::string extension = get_file_extension_lower(path);
    return extension == ".ifo" || extension == ".vob" || extension == ".bup";
}

// A stream number the user picked, as VLC's id of that stream; -1 when the
// title has no such stream.
int vlc_id_of(const std::vector<int>& ids, int number) {
    return number >= 0 && size_t(number) < ids.size() ? ids[size_t(number)] : -1;
}

// Plays the disc's title of that title set, or the file itself, with the
// audio stream lang and the subtitle stream sub (-1: none) of the disc.
[[noreturn]] void play(http_request& request, const std::string& path, int title_set, bool plain_file, int lang,
                       int sub) {
    dvd_stream_choice streams;
    streams.subtitles = sub != -1;
    std::string item = path;
    if (!plain_file) {
        dvd_disc disc;
        int title = title_set;
        if (read_dvd_disc(path, disc)) title = first_title_of_title_set(disc, clamp_title_set(title_set, disc));
        item = make_dvd_address(path, title);
        vlc_stream_ids ids;
        if (read_vlc_stream_ids(path, title, ids)) {
            streams.audio_id = vlc_id_of(ids.audio, lang);
            streams.subtitle_id = vlc_id_of(ids.subpictures, sub);
        }
    }
    const std::string playlist = write_playlist({make_dvd_playlist(item, !plain_file, streams, read_dvd_playlist_settings())});
    play_through_main_program(playlist);
    answer_with_play_page(request);
}

}  // namespace

void handle_dvd_request(http_request& request, const std::vector<drive_info>& drives) {
    const int default_title_set = decimal_int(read_setting(settings_file, "DVD", "VTS", "1"));
    const size_t mark = request.uri.find('?');
    if (mark == std::string::npos) scan_drives(request, drives, default_title_set);

    textmap query;
    parse_query_string(request.uri, query);
    std::string path = textmap_get(query, "path");
    // "/dvd?<encoded path>": the whole query, decoded once below.
    if (path.empty()) path = request.uri.substr(mark + 1);
    std::string vts = textmap_get(query, "vts");
    int title_set = vts.empty() ? default_title_set : decimal_int(vts);

    // Decoded once more: the form sends its path= value encoded twice.
    std::string given = path;
    percent_decode(given);
    refuse_line_breaks(request, given);

    bool plain_file = false;
    const int kind = classify_path(given);
    if (textmap_get(query, "action") != "play" && kind != path_missing) {
        if (kind == path_folder) {
            strip_trailing_slashes(given);
            if (given.empty()) given = "/";
            render_dvd_page(given, title_set, request);
            answer_invalid_dvd(request);
        }
        // A file inside a DVD folder opens that folder's page; any other file
        // is opened as a disc image, and only as that (libdvdread complains
        // of each folder it is given that holds no DVD).
        size_t slash = given.rfind('/');
        if (slash != std::string::npos && holds_dvd_tables(given.substr(0, slash)))
            render_dvd_page(given.substr(0, slash), title_set, request);
        else if (!is_dvd_part_file(given))
            render_dvd_page(given, title_set, request);
        // A file that is neither in a DVD folder nor a disc image plays as
        // a file: a DVD address could not open it.
        plain_file = kind == path_file;
    }

    int lang = stream_number(textmap_get(query, "lang"), 0);
    int sub = stream_number(textmap_get(query, "sub"), -1);
    play(request, given, title_set, plain_file, lang, sub);
}

}  // namespace qs::videodisc

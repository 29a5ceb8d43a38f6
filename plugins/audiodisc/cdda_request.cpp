/*
 * Answers /cdda requests. The drives are always scanned first; then a query naming a drive, a
 * single disc found, several discs or none each lead to their own answer. The answer_ helpers are
 * declared noreturn, so code after a call to one of them never runs. play_audio_cd with
 * show_play_page off sends no page and returns, which lets the album page follow it.
 */
#include "cdda_request.h"

#include <algorithm>

#include "cd_drives.h"
#include "cd_playlist.h"
#include "cddb.h"
#include "pages/blank_page.h"
#include "pages/main_program_play.h"
#include "pages/tools_client.h"
#include "platform/drives.h"
#include "playback/playlist.h"
#include "playback/vlc_option_settings.h"
#include "server/http_request.h"
#include "util/log.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::audiodisc {

namespace {

[[noreturn]] void answer_no_cd(http_request& request) {
    send_blank_page(request, "<p align=center>Pas de CD Audio trouvé</p>"
                             "<p align=center><a focused href=/list?>Retour</a></p>");
}

// Shown while the disc starts: the album for five seconds, then the play
// page; the Guide key (the focused link) opens the track list.
[[noreturn]] void answer_album(http_request& request, const album_info& album) {
    send_blank_page(request, "<meta http-equiv=\"refresh\" content=\"5;url=/play.html\">\n"
                             "<p align=center>" + html_escape(album.album_label()) + "</p>"
                             "<p align=center>Appuyer sur <a href=/skin/playlist.tpl focused>Guide</a> "
                             "pour accéder à la liste des chansons</p>");
}

[[noreturn]] void answer_drive_choice(http_request& request, const std::vector<std::string>& found,
                                      const std::vector<drive_info>& mounted) {
    std::string text = "<p align=center>Plusieurs CD Audio ont été trouvés, sélectionnez<br>"
                       "celui que vous désirez écouter.</p>";
    for (const auto& drive : found) {
        album_info album;
        // The label comes from the CD database when the lookup succeeds, and from the volume label
        // otherwise.
        std::string label = album.lookup_album(drive) ? album.album_label() : get_path_volume_label(drive);
        // url_encode leaves '/' literal, so "/dev/sr0" appears as written; handle_cdda_request
        // percent-decodes it back.
        text += "<p align=center><a href=/cdda?" + url_encode(drive) + ">[" +
                html_escape(optical_drive_name(drive, mounted)) + "] " + html_escape(label) + "</a></p>";
    }
    send_blank_page(request, text);
}

}  // namespace

void play_audio_cd(const std::string& drive, http_request& request, bool show_play_page) {
    // The disc may have gone since the scan found it: VLC gets no empty list.
    const std::vector<int> tracks = audio_track_positions(drive);
    if (tracks.empty()) {
        write_log(log_warning, "Lecture impossible du CD Audio de [%s] : aucune piste audio", drive.c_str());
        answer_no_cd(request);
    }
    // The skin background is set before the playlist is written and handed on.
    send_tools_command("put_skin_background", nullptr, 0);
    const std::string playlist =
        write_playlist(make_cd_playlist(drive, tracks, read_vlc_setting(vlc_value_setting::audio_bitrate)));
    play_through_main_program(playlist);
    if (show_play_page) answer_with_play_page(request);
}

void handle_cdda_request(http_request& request, const std::vector<std::string>& drives,
                         const std::vector<drive_info>& mounted) {
    const std::vector<std::string> found = find_audio_cd_drives(drives);
    const size_t mark = request.uri.find('?');
    if (mark != std::string::npos) {
        std::string drive = request.uri.substr(mark + 1);
        // The query is decoded once, matching the single url_encode in the drive choice links.
        percent_decode(drive);
        // Only a drive the scan found: no query text reaches the playlist.
        if (std::find(found.begin(), found.end(), drive) == found.end()) answer_no_cd(request);
        play_audio_cd(drive, request, true);
    }
    // When the database does not know the album, the play page is shown at once. Otherwise the
    // disc starts without a page, and the album page follows, refreshing to /play.html after five
    // seconds.
    if (found.size() == 1) {
        album_info album;
        if (!album.lookup_album(found[0])) play_audio_cd(found[0], request, true);
        play_audio_cd(found[0], request, false);
        answer_album(request, album);
    }
    if (found.size() > 1) answer_drive_choice(request, found, mounted);
    answer_no_cd(request);
}

}  // namespace qs::audiodisc

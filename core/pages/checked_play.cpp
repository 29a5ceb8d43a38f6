/*
 * Plays what a page asks for and ends the response with a failure page when the asked file cannot
 * be read, VLC cannot be started, or VLC stops at once. Otherwise it returns so the caller can
 * show its own page. Both play functions start VLC and then call check_vlc_took_it, which acts on
 * the verdict from check_play_start.
 */
#include "pages/checked_play.h"

#include <algorithm>
#include <vector>

#include "pages/blank_page.h"
#include "pages/unplayable_page.h"
#include "playback/play_check.h"
#include "playback/playlist_lock.h"
#include "playback/vlc_play.h"

namespace qs {

namespace {

// Returns once VLC has opened what it was given (or it takes longer than a
// play that fails).
void check_vlc_took_it(http_request& request) {
    const play_verdict verdict = check_play_start();
    if (verdict.stopped_at_once) show_stopped_by_vlc(request, verdict.path, verdict.reason);
}

}  // namespace

void play_checked_entries(http_request& request, const playlist_entries& entries, const std::string& asked_file) {
    {
        playlist_turn turn;
        // build_playlist fills this with the entries it found unreadable. Only the asked file is
        // checked against it. An empty asked_file (a folder's play) skips that check, so
        // unreadable entries alone never stop a folder's play.
        std::vector<std::string> unreadable;
        const std::string playlist = build_playlist(entries, &unreadable);
        if (!asked_file.empty() && std::find(unreadable.begin(), unreadable.end(), asked_file) != unreadable.end())
            show_unplayable(request, asked_file, entry_fault::unreadable);
        if (!play_mrl(playlist)) show_vlc_start_failure(request);
    }
    // This runs after the block closes, so the playlist_turn object is already destroyed while the
    // code waits for VLC's verdict.
    check_vlc_took_it(request);
}

void play_checked_mrl(http_request& request, const std::string& mrl) {
    if (!play_mrl(mrl)) show_vlc_start_failure(request);
    check_vlc_took_it(request);
}

void show_vlc_start_failure(http_request& request) {
    send_blank_page(request, "<p align=center>Impossible de lancer la lecture : VLC n'a pas pu être démarré.</p>");
}

}  // namespace qs

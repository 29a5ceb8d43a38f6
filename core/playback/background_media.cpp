#include "playback/background_media.h"

#include <dlfcn.h>

#include <atomic>

#include "base/paths.h"
#include "platform/shared_libraries.h"
#include "playback/background_requests.h"
#include "playback/background_stop.h"
#include "playback/playlist.h"
#include "playback/playlist_lock.h"
#include "playback/vlc_play.h"
#include "playback/vlc_process.h"
#include "playback/vlc_status.h"
#include "util/skin.h"

namespace qs {
namespace {

using clear_function = void (*)();
std::atomic<clear_function> cached_clear{nullptr};

}  // namespace

bool play_background_media(const std::string& path, bool force, bool wait) {
    if (!wait) {
        request_background_media(get_full_path(path), force);
        return true;
    }
    // Seeing what plays, building the picture's playlist and playing it are
    // one turn: page views at once show it one after the other.
    playlist_turn turn;
    switch (decide_background_media(path, force)) {
    case background_decision::shown_already:
        return true;
    case background_decision::to_play:
        if (!hand_background_to_vlc(path)) return false;
        schedule_background_stop(true);
        return true;
    default:
        return false;
    }
}

background_decision decide_background_media(const std::string& path, bool force) {
    const std::string media = vlc_page_value(fetch_vlc_status(), "media");
    if (playlist_display_name(path) == media) return background_decision::shown_already;
    if (!media.empty() && media.rfind("background", 0) != 0 && !force) return background_decision::left_playing;
    return ensure_vlc_running() == vlc_start_outcome::failed ? background_decision::no_vlc
                                                             : background_decision::to_play;
}

bool hand_background_to_vlc(const std::string& path) {
    return play_mrl(build_playlist({playlist_entry(get_full_path(path), 0)}));
}

bool put_skin_background(bool force, bool wait) {
    const std::string picture = get_skin_background();
    if (picture.empty()) return false;
    return play_background_media(get_skin_dir() + picture, force, wait);
}

bool play_media_file(const std::string& path, int start_time) {
    return play_entries({playlist_entry(path, start_time)});
}

void clear_folder_num_keys() {
    clear_function clear = cached_clear;
    if (!clear) {
        // The reference is kept for the rest of the run, so the address stays
        // valid when the plug-ins are unloaded and loaded again.
        void* library = open_library("plugins/base/qs_folderview.so");
        if (!library) return;
        clear = reinterpret_cast<clear_function>(dlsym(library, "do_clear_num_keys"));
        if (!clear) {
            close_library(library);  // looked for again on the next call
            return;
        }
        cached_clear = clear;
    }
    clear();
}

}  // namespace qs

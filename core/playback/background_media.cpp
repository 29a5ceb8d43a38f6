#include "playback/background_media.h"

#include <dlfcn.h>

#include <atomic>

#include "platform/files.h"
#include "platform/shared_libraries.h"
#include "playback/background_stop.h"
#include "playback/playlist.h"
#include "playback/playlist_lock.h"
#include "playback/vlc_status.h"
#include "util/skin.h"

namespace qs {
namespace {

using clear_function = void (*)();
std::atomic<clear_function> cached_clear{nullptr};

}  // namespace

bool play_background_media(const std::string& path, bool force, bool wait) {
    // Seeing what plays, building the picture's playlist and playing it are
    // one turn: page views at once show it one after the other.
    playlist_turn turn;
    const std::string media = vlc_page_value(fetch_vlc_status(), "media");
    if (playlist_display_name(path) == media) return true;
    if (!media.empty() && media.rfind("background", 0) != 0 && !force) return false;

    const std::string file = build_playlist({playlist_entry(to_backslashes(get_full_path(path)), 0)});
    if (!play_mrl(file)) return false;  // no VLC to show it
    schedule_background_stop(wait);
    return true;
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

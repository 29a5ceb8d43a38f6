/*
 * Turns a /play or /slideshow request into a VLC playlist and answers with the playback page.
 * handle_play_request builds a play_target, and its start_playback drives the rest.
 * resolve_play_target decodes the query into fs_path and type. What cannot play is refused.
 * collect_entries then builds the entries from the folder listing under the Playlists settings,
 * showing an audio file's album cover on the way. The entries go to the checked play calls, a
 * slideshow gets its delay from the Images settings, and the playback page is sent last.
 */
#include "pages/play_page.h"

#include "base/decimal.h"
#include "base/files.h"
#include "base/textmap.h"
#include "pages/checked_play.h"
#include "pages/dispatcher.h"
#include "pages/unplayable_page.h"
#include "playback/background_media.h"
#include "playback/media_kinds.h"
#include "playback/slideshow_registry.h"
#include "server/http_request.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

std::string setting(const char* section, const char* key, const char* fallback) {
    return read_setting(settings_file, section, key, fallback);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The Playlists setting that makes a clicked file of this kind bring the
// folder's files of the same kind (the series, for a video).
int auto_mode_for(const std::string& target) {
    static const char* const keys[] = {"AutoVideoMode", "AutoAudioMode", "AutoImageMode"};
    int kind = get_media_kind(target);
    // A kind outside 0..2 has no key and gives -1; the setting (on by default) being anything but
    // "1" gives -1 too.
    if (kind < 0 || kind > 2) return -1;
    return setting("Playlists", keys[kind], "1") == "1" ? kind : -1;
}

}  // namespace

// i ends at the first differing index. "show/ep1.mkv" and "show/ep2.mkv" part at i=7, both digits,
// and 8 is short of both lengths, so true. Identical paths end with i at the size, and paths
// differing at their first character end with i=0; both give false.
bool is_same_series(const std::string& target, const std::string& candidate) {
    size_t i = 0;
    while (i < target.size() && i < candidate.size() && target[i] == candidate[i]) ++i;
    return i > 0 && i + 1 < target.size() && i + 1 < candidate.size() && is_digit(target[i]) &&
           is_digit(candidate[i]);
}

void show_album_cover(const std::string& folder) {
    if (setting("AudioMode", "ShowAlbumCover", "1") != "1") {
        put_skin_background(true, true);
        return;
    }
    // Masks and names are both lower-cased, so a mask matches anywhere in a name regardless of
    // case.
    std::vector<std::string> masks = read_setting_list(settings_file, "AudioMode", "CoverMask");
    for (std::string& mask : masks) mask = to_lower_ascii(mask);

    dir_list listing;
    list_directory(listing, folder, false, true);
    std::vector<std::string> pictures, matching;
    for (const auto& entry : listing) {
        if (!is_image_file(entry.name)) continue;
        pictures.push_back(entry.name);
        std::string lower = to_lower_ascii(entry.name);
        for (const auto& mask : masks) {
            if (lower.find(mask) != std::string::npos) {
                matching.push_back(entry.name);
                break;
            }
        }
    }
    // Pictures named by a CoverMask win; when none matches, every picture of the folder competes.
    const auto& candidates = matching.empty() ? pictures : matching;

    std::string best;
    // The largest picture wins. Since best_size starts at 0, a picture whose size is not above 0
    // is never picked, and on a tie the first listed stays.
    int64_t best_size = 0;
    for (const auto& name : candidates) {
        int64_t size = query_file_size(folder + name);
        if (size > best_size) {
            best = name;
            best_size = size;
        }
    }
    if (best.empty())
        put_skin_background(true, true);
    else
        play_background_media(folder + best, true, true);
}

void play_target::resolve_play_target() {
    const std::string& uri = request->uri;
    size_t mark = uri.find('?');
    // Without a query there is nothing to resolve: the fields keep their prior values.
    if (mark == std::string::npos) return;
    // Only a path part exactly "/slideshow" sets slideshow. The whole query, decoded, is the file
    // system path: "/play?music%2Fa.mp3" gives "music/a.mp3".
    slideshow = uri.compare(0, mark, "/slideshow") == 0;
    fs_path = uri.substr(mark + 1);
    percent_decode(fs_path);
    strip_trailing_slashes(fs_path);
    type = fs_path.empty() ? path_missing : classify_path(fs_path);
}

void play_target::collect_entries(playlist_entries& entries) {
    auto add = [&entries](const std::string& path) { entries.emplace_back(path, 0); };

    if (type == path_folder) {
        dir_list listing;
        list_directory(listing, fs_path + "/", false, false);
        for (const auto& entry : listing) {
            std::string path = fs_path + "/" + entry.name;
            // In a slideshow the folder contributes only its images.
            if (is_media_file(path) && (!slideshow || is_image_file(path))) add(path);
        }
        return;
    }
    size_t slash = fs_path.rfind('/');
    // A playlist file, or a path without a folder part, plays alone.
    if (is_playlist_file(fs_path) || slash == std::string::npos) {
        add(fs_path);
        return;
    }

    std::string folder = fs_path.substr(0, slash + 1);
    int mode = auto_mode_for(fs_path);
    dir_list listing;
    list_directory(listing, folder, false, false);
    // The cover is shown while the entries are built, before anything is played.
    if (is_audio_file(fs_path)) show_album_cover(folder);

    // The clicked file first, then the files after it, then those before it.
    std::vector<std::string> ordered;
    bool found = false;
    for (const auto& entry : listing) {
        std::string path = folder + entry.name;
        if (!found && path != fs_path) continue;
        found = true;
        ordered.push_back(path);
    }
    // A clicked file the listing does not hold adds nothing, so entries stay empty. For a listing
    // a, b, c, d with c clicked, the order is c, d, a, b.
    if (!found) return;
    for (const auto& entry : listing) {
        std::string path = folder + entry.name;
        if (path == fs_path) break;
        ordered.push_back(path);
    }

    for (const auto& path : ordered) {
        if (!is_media_file(path)) continue;
        // With a mode, the clicked file always stays. An audio or image mode adds files of that
        // same kind, and the video mode adds only files is_same_series accepts.
        bool wanted = mode == -1 || path == fs_path ||
                      ((mode == media_audio || mode == media_image) && get_media_kind(path) == mode) ||
                      (mode == media_video && is_same_series(fs_path, path));
        if (wanted) add(path);
    }
}

void play_target::start_playback() {
    http_request& r = *request;
    // Only GET and HEAD play; any other method is answered before the target is resolved.
    if (r.method != method_get && r.method != method_head) r.send_method_not_allowed("GET, HEAD");
    resolve_play_target();
    clear_folder_num_keys();
    if (type != path_file && type != path_folder) r.send_not_found();
    // What nothing would play is said so before anything reaches VLC (an
    // audio file's cover included); the user's own playlist goes as it is.
    const bool own_playlist = type == path_file && is_playlist_file(fs_path);
    if (type == path_file && !own_playlist) refuse_unplayable_file(r, fs_path);

    playlist_entries entries;
    collect_entries(entries);
    if (!own_playlist) refuse_nothing_to_play(r, fs_path, type == path_folder, slideshow, entries);
    // A slideshow started through any module's copy of the core ends here.
    stop_any_slideshow();

    if (own_playlist) {
        // For a playlist file collect_entries added fs_path as the only entry, so front() exists.
        play_checked_mrl(r, entries.front().path);
    } else {
        play_checked_entries(r, entries, type == path_file ? fs_path : std::string());
        if (slideshow) {
            // SlideshowDelay defaults to 3; a value of 0 starts no slideshow timer.
            int64_t delay = decimal_value(setting("Images", "SlideshowDelay", "3"));
            if (delay != 0) start_process_slideshow(delay);
        }
    }
    show_page(r, page_play);
}

void handle_play_request(http_request& request) {
    play_target target(request);
    target.start_playback();
}

}  // namespace qs

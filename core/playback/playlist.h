#pragma once
// The program's playlist: one extended M3U file in the private temporary
// folder, rewritten by every build, whose option lines set up VLC's
// transcoding to MPEG-2 video and MPEG audio item by item; beside it, the
// items VLC gets for it (vlc_items.h), made from the same decisions.
#include <string>
#include <vector>

#include "playback/playlist_block.h"

namespace qs {

// One item to play: a file path and where playback starts, in seconds.
struct playlist_entry {
    std::string path;
    int start_time = 0;

    playlist_entry(std::string path_, int start_time_) : path(std::move(path_)), start_time(start_time_) {}
};

// The entries of a playlist, in play order.
using playlist_entries = std::vector<playlist_entry>;

// Why an entry would write no item into the playlist; none when it would.
enum class entry_fault {
    none,
    line_break,    // its name holds CR, LF or NUL, which no playlist line can carry
    not_an_item,   // neither a local path nor an address VLC plays
    unknown_kind,  // its extension is in no list of videos, audio or pictures
    unreadable,    // FFmpeg reads no stream in it (found by build_playlist's probe only)
};
// The faults an entry's path shows without opening the file (never unreadable).
entry_fault playlist_entry_fault(const std::string& path);

// Writes the playlist for the entries (write_playlist) and returns its
// path. An empty list writes a file holding only "#EXTM3U"; entries with a
// fault write nothing. When `unreadable` is given, the local video and audio
// files the probe could not read (smart playlists on) are added to it: the
// playlist still gives them VLC's fixed set. Runs under the program's
// playlist lock (playback/playlist_lock.h): a caller that plays the file
// afterwards holds a playlist_turn around both.
std::string build_playlist(const playlist_entries& entries, std::vector<std::string>* unreadable = nullptr);

// The playlist file's text, lines ended by LF: "#EXTM3U", then for each
// block its "#EXTINF:" line (when it has one), a line for each of its
// options (vlc_option.h) and each of its settings' lines as the user wrote
// it, and its location.
std::string playlist_text(const playlist_blocks& blocks);

// Writes the playlist file (playlist_text, each LF as CR LF as the system's
// text mode would) and the items VLC gets for it, under the program's
// playlist lock; the playlist's path. A block whose item cannot be given to
// VLC is logged and left out of the items. A file that cannot be written is
// not reported: VLC then gets a missing or stale one.
std::string write_playlist(const playlist_blocks& blocks);

// Path of the playlist file (the server's private folder, get_server_temp_dir,
// + "quillstream.m3u"), without writing anything.
std::string get_playlist_path();
// Path of the items VLC gets for it (vlc_items.h): the same folder +
// "quillstream.items".
std::string get_vlc_items_path();
// Removes both files, under the program's playlist lock: the server's stop.
void remove_playlist_files();

// The name under which a file is listed in the playlist (its #EXTINF name,
// which VLC then reports as the playing media): the last path part, cut
// before its last '.'.
std::string playlist_display_name(const std::string& path);

// Video options: MPEG-2 at the given bit rate ("" reads as the setting's
// default); a picture larger than 720x576 is fitted into 720x576 with the
// display shape nearest its own, 16:9 or 4:3 (sent anamorphic as a PAL DVD
// is), letterboxed or pillarboxed so that it keeps its shape. sample_aspect
// is the width of the picture's samples over their height.
vlc_options make_video_transcode_options(int width, int height, const std::string& bitrate,
                                         double sample_aspect = 1);

// Audio options, none when AC3 passes through to the optical output (the
// item's chain then still sends it to the box): MPEG audio, resampled to
// 44100 Hz unless the rate is 44100 or 48000, in two channels when the
// source has one, or when optical is "0" and the source has more than two
// channels or is AC3.
vlc_options make_audio_transcode_options(const std::string& codec, int sample_rate, int channels,
                                         const std::string& bitrate, const std::string& optical);

}  // namespace qs

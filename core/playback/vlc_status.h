#pragma once
// VLC's state read from our pages of its HTTP interface, and playing an MRL.
#include <string>
#include <string_view>

#include "playback/playlist.h"
#include "playback/vlc_process.h"

namespace qs {

// The whole page (status.html, position.html, playlist.html), "" when VLC
// does not answer within 3 s or refuses our password.
std::string fetch_vlc_status();
std::string fetch_vlc_position();
std::string fetch_vlc_playlist();

// A value of our VLC pages: the text between "<tag>" and "</tag>" ("" when
// either is missing), with what the pages escape in their values (&amp;
// &lt; &gt; &#13; &#10;) turned back, so a name holding a marker tag or a
// line break reads back exactly.
std::string vlc_page_value(std::string_view page, std::string_view tag);

// Reads status.html once: false (outputs untouched) when it gave no text;
// else true, with each value that is missing read as "".
bool read_vlc_status(std::string& media, std::string& uri, std::string& state, std::string& length,
                     std::string& time);

// Makes VLC play the MRL (a playlist file, a media file or a VLC address):
// the playlist is emptied, the MRL added and its first item played; VLC is
// (re)started when none answers, with the MRL's items on its command line
// (vlc_start_items.h) when they can be given so. False when no VLC could be
// started (the reason is logged): nothing plays.
bool play_mrl(const std::string& mrl);

// Builds the playlist file of the entries and plays it (play_mrl), in one
// turn of the program's playlist lock; false as play_mrl.
bool play_entries(const playlist_entries& entries);

// Sends "empty" to a VLC that was there already; true when its playlist is
// empty (one started just now holds nothing, and is sent nothing).
bool empty_vlc_playlist(vlc_start_outcome outcome);

// Adds the MRL to VLC's playlist (backslashes doubled, then URL-encoded) and
// plays the first item that the position page names.
void send_mrl_to_vlc(const std::string& mrl);

}  // namespace qs

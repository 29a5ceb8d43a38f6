#pragma once
// VLC's state read from our pages of its HTTP interface.
#include <string>
#include <string_view>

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

// What status.html reports: what plays (VLC's name for it, its address as a
// path or URI, the state's words), its length and time in seconds, a song's
// own artist and title tags, and, when nothing plays, in unreadable the path
// or URI of the item VLC stopped on without reading anything from it.
struct vlc_status_values {
    std::string media, uri, state, length, time, artist, title, unreadable;
};

// Reads status.html once: false (outputs untouched) when it gave no text;
// else true, with each value that is missing read as "".
bool read_vlc_status(vlc_status_values& values);
bool read_vlc_status(std::string& media, std::string& uri, std::string& state, std::string& length,
                     std::string& time);

}  // namespace qs

#pragma once
// The items VLC gets for the program's playlist, made from each item's
// decision (playlist_block.h) by the one list of options (vlc_option_list.h):
// on the command line of a VLC started for a play (vlc_start_items.h), and
// through our control page for a VLC already running, which enqueues them
// as they stand from the items file written beside the playlist.
//
// VLC 3 drops sout options read from a playlist file, and separate
// sout-transcode-* options never reach the transcoder: everything an item
// asks of the transcoder goes into one "sout=#transcode{...}:std", and its
// picture filters into one vfilter value.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playback/playlist_block.h"

namespace qs {

struct vlc_item {
    std::string address;               // a file:// URI, or an address with "://"
    std::string name;                  // the #EXTINF name; "" leaves VLC's own
    std::vector<std::string> options;  // "name=value" (or "name"), for VLC to trust
};

// The address VLC is given for a playlist line or an MRL: an absolute path as
// a file:// URI (every byte but unreserved ones and '/' percent-encoded), an
// address whose scheme is followed by "//" as it is. Nothing for anything
// else (a relative path, "fake:"): VLC's command line would read it as a
// path, or as an option when it begins with '-'.
std::optional<std::string> vlc_item_address(std::string_view path);

// The item VLC gets for a block: its options that the list carries (one of
// a settings line only when the settings may give it), the transcoder's
// folded into one chain whose picture filters run in their order and the
// canvas, which fits the picture to the box, last (several of them quoted as
// one value); a picture shown through VLC's fake input becomes its own file,
// shown until stopped; the name is the #EXTINF text after its first ','.
// Nothing when the address cannot be given (vlc_item_address).
std::optional<vlc_item> vlc_item_of(const playlist_block& block);

// The items file: for each item the line "item <address>", then
// "name <name>" unless the name is empty, then one "option <option>" line
// per option, every line ended by LF. An item with a line end or a NUL in
// any of its texts is left out, so that each text stays one line.
std::string vlc_items_text(const std::vector<vlc_item>& items);
std::vector<vlc_item> read_vlc_items_text(std::string_view text);

}  // namespace qs

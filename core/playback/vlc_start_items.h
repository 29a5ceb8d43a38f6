#pragma once
// What a VLC started for a play finds on its command line, so that it plays
// at once instead of waiting for its HTTP interface and then for "empty",
// "add" and "play". VLC 3 trusts the ":option" words that follow an item on
// its command line (never those of a playlist file it reads): our own
// playlist's items go there with exactly the options that our control page
// (http_vlc/control.html) gives them when it adds that playlist, and no other.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// One item of our playlist as our control page enqueues it.
struct vlc_item {
    std::string address;               // a file:// URI, or an address with "://"
    std::string name;                  // the #EXTINF name; "" leaves VLC's own
    std::vector<std::string> options;  // "name=value" (or "name"), trusted
};

// Reads our playlist's text ("#EXTINF:0,<name>", "#EXTVLCOPT:<option>" lines,
// then the item's address) by the control page's rules: the option lines the
// program writes are kept, the transcoder's folded into one
// "sout=#transcode{...}:std", everything else dropped. Nothing when an item's
// address cannot be given as a URI (see vlc_item_address).
std::optional<std::vector<vlc_item>> read_vlc_items(std::string_view playlist_text);

// The address VLC is given for a playlist line or an MRL: an absolute path as
// a file:// URI (every byte but unreserved ones and '/' percent-encoded), an
// address whose scheme is followed by "//" as it is. Nothing for anything
// else (a relative path, "fake:"): VLC's command line would read it as a
// path, or as an option when it begins with '-'.
std::optional<std::string> vlc_item_address(std::string_view path);

// The words that follow "--" on the command line of a VLC started to play the
// MRL: for our own playlist file (get_playlist_path, by its exact path) each
// item's address followed by its options as ":option" words and its name as
// ":meta-title=<name>"; for any other MRL (a user's playlist keeps its
// options untrusted, as added through our control page) its address alone.
// Nothing when the MRL, an item or our playlist file cannot be read so, or
// when the words would not fit on a command line: VLC is then started empty
// and sent the commands.
std::optional<std::vector<std::string>> vlc_start_items(const std::string& mrl);

}  // namespace qs

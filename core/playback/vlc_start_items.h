#pragma once
// What a VLC started for a play finds on its command line, so that it plays
// at once instead of waiting for its HTTP interface and then for "empty",
// "add" and "play". VLC 3 trusts the ":option" words that follow an item on
// its command line (never those of a playlist file it reads): our own
// playlist's items go there with exactly the options written for them in
// the items file (vlc_items.h), which our control page enqueues as well.
#include <optional>
#include <string>
#include <vector>

namespace qs {

// The words that follow "--" on the command line of a VLC started to play the
// MRL: for our own playlist file (get_playlist_path, by its exact path) each
// item of its items file, its address followed by its name as
// ":meta-title=<name>" and its options as ":option" words; for any other MRL
// (a user's playlist keeps its options untrusted, as added through our
// control page) its address alone (vlc_item_address). Nothing when the MRL
// cannot be given so, the items file cannot be read, or the words would not
// fit on a command line: VLC is then started empty and sent the commands.
std::optional<std::vector<std::string>> vlc_start_items(const std::string& mrl);

}  // namespace qs

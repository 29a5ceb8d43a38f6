#pragma once
// Where VLC's own messages go: a file in the server's private folder
// (server_folder.h), emptied at each start of VLC and once it grows past a
// cap, never the program's standard error. VLC writes some 16 KB there on the
// way to a play's first picture (a filter chain it tries and drops): a
// terminal or a journal that takes them slowly would hold the play up, and a
// service's journal would keep them all.
#include <string>

namespace qs {

// The file's path ("" when the private folder cannot be had).
std::string vlc_messages_path();

// The file emptied, opened to append (close-on-exec), for a VLC about to
// start: its descriptor, which the caller closes once VLC has it; -1 when it
// cannot be opened.
int open_vlc_messages();

// Empties the file once it holds more than its cap (1 MiB); VLC, appending,
// writes on from its start.
void bound_vlc_messages();

// The last line VLC wrote, at most 200 bytes of it, for the log of a VLC
// that ended as it started; "" when none.
std::string last_vlc_message();

}  // namespace qs

#pragma once
// VLC's options file: a private copy of the user's VLC preferences with our
// HTTP password added, which VLC reads with --config. The password is thus
// never on VLC's command line, which every local user can read in /proc.
#include <string>

namespace qs {

// The user's VLC preferences: vlc/vlcrc under the user's configuration folder;
// "" when that folder is unknown.
std::string vlc_preferences_file();

// Writes the options file at `path` (mode 0600): the user's preferences
// without any http-password line, then our password; and, unless the user's
// preferences answer it, VLC's first-start privacy question is not asked (it
// would be at every start: what VLC saves goes to this copy). False when the
// file cannot be written or the password would not fit on one line.
bool write_vlc_options_file(const std::string& path, const std::string& password);

}  // namespace qs

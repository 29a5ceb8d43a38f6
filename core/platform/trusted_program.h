#pragma once
// Whether a program file may be named from a page: the settings page is open
// to every local user (loopback), so the program the server runs (VLC/Path)
// is changed there only to a file that no other user can replace.
#include <string>

namespace qs {

enum class program_trust {
    trusted,
    missing,               // nothing at that path
    not_executable,        // not a regular file this user may run
    changeable_by_others,  // the file, a folder or a link on its way
};

struct program_check {
    program_trust verdict = program_trust::missing;
    // The file, folder or link at fault (absolute), "" when trusted.
    std::string culprit;
};

// Trusted: an executable regular file that no other user can change or
// replace. Every step from "/" to it, along the path as written (relative to
// the current folder) and along the path its links lead to, is owned by root
// or by this process's user; the file and the folders are not writable by
// group or others, except a sticky folder such as /tmp, where others cannot
// replace what they do not own.
program_check check_program_trust(const std::string& path);

}  // namespace qs

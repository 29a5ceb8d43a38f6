#pragma once
// Files and folders: extensions, sizes and times, folder listings, the private
// temporary folder. Paths use '/'; relative paths resolve against the current
// folder, which is the program's folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "base/paths.h"

namespace qs {

// One entry of a folder listing. A folder's name ends with '/' (".." is "../").
struct dir_entry {
    std::string name;
    int type = path_missing;  // path_kind of the entry
    dir_entry() = default;
    dir_entry(std::string entry_name, int entry_type) : name(std::move(entry_name)), type(entry_type) {}
};

// A listing, sorted by name without regard to case (ASCII). Names that differ
// only by case are both kept, in the order they were added; an exact
// duplicate is not added again.
using dir_list = std::vector<dir_entry>;

// Adds the entries of a folder (which must end with '/') to the list: folders
// only when want_folders is set, otherwise files only (anything that is not a
// folder). Names beginning with '.' are hidden and left out unless
// include_hidden is set; "." is never listed, "../" is. A folder that cannot
// be read adds nothing.
void list_directory(dir_list& list, const std::string& folder, bool want_folders,
                    bool include_hidden);
// The entries of a folder (which must end with '/'), folders and files alike,
// in the order the folder gives them, by the rules of list_directory. The
// folder is read once and each entry examined once (a status call only where
// the folder's own listing does not tell a file from a folder: a link, or a
// file system that does not say); an entry that cannot be examined (a
// dangling link) is left out.
dir_list read_directory(const std::string& folder, bool include_hidden);
// Adds the entries to the list at their sorted places (the rules of dir_list).
void merge_dir_entries(dir_list& list, dir_list entries);
// Inserts an entry at its sorted place (the rule of dir_list).
void add_dir_entry(dir_list& list, dir_entry entry);

// The extension of the last path segment with its dot: "film.avi" gives
// ".avi", "a.tar.gz" ".gz", "dir.d/file" and "name." give "", ".profile"
// gives ".profile".
std::string get_file_extension(const std::string& path);
std::string get_file_extension_lower(const std::string& path);
bool is_playlist_file(const std::string& path);  // ".m3u" in any case
bool is_exe_file(const std::string& path);       // ".exe" in any case

// Size in bytes, -1 when the path cannot be read.
int64_t query_file_size(const std::string& path);
// Last modification time (UTC), -1 when the path cannot be read.
datetime get_file_time(const std::string& path);

// The program's private temporary folder, ending with '/': a folder of this
// user only (mode 0700), made on first use under $TMPDIR (or /tmp). A folder
// of that name owned by someone else or open to others is never used.
std::string get_temp_dir();
// A private folder of this user inside it, get_temp_dir() + name + "/", made
// and checked the same way; "" when it cannot be had.
std::string get_private_temp_folder(const std::string& name);

// The text after the last '/' once trailing slashes are removed ("/a/Films/"
// gives "Films", "Films" gives "Films").
std::string get_last_path_component(const std::string& path);
// Appends '/' unless the text ends with '/' or '\'; "" becomes "/".
void ensure_trailing_slash(std::string& text);

// Writes all of the data to the open file, however many write() calls that
// takes; false when a write fails.
bool write_whole(int fd, std::string_view data);

}  // namespace qs

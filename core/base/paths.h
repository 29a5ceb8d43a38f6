#pragma once
// Absolute paths and what a path names. Paths use '/'.
#include <string>

namespace qs {

// What classify_path finds at a path.
enum path_kind { path_missing = -1, path_file = 0, path_folder = 1, path_other = 2 };

// Absolute form of the path, ".", ".." and the current folder resolved in the
// text (the path need not exist; links are kept). A trailing '/' stays. ""
// when the current folder cannot be read or the result is 4096 bytes or longer.
std::string get_full_path(const std::string& path);
// -1 missing or not accessible, 0 regular file, 1 folder, 2 anything else.
// Trailing slashes are ignored; "/" is a folder.
int classify_path(const std::string& path);

// Folder of the running program's executable, without a trailing '/'.
std::string get_program_folder();

}  // namespace qs

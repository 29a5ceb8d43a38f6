#pragma once
// Absolute paths and what a path names. Paths use '/'.
#include <string>

namespace qs {

// What classify_path finds at a path.
enum path_kind { path_missing = -1, path_file = 0, path_folder = 1, path_other = 2 };

// Absolute form of the path, ".", ".." and the current folder resolved.
std::string get_full_path(const std::string& path);
// -1 missing or not accessible, 0 regular file, 1 folder, 2 anything else.
// Trailing slashes are ignored; "/" is a folder.
int classify_path(const std::string& path);

}  // namespace qs

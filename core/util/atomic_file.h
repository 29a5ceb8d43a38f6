#pragma once
// Files the system rewrites (settings, favourites, bookmarks) are replaced
// whole: the new content goes to a temporary file in the same folder, which is
// then renamed over the old one, so a reader never sees half a file. Writers
// that read, change and save a file hold an flock on "<file>.lock" for the
// whole change. The lock is taken through a descriptor opened for that one
// change: flock then excludes other threads of this process as well as other
// modules' copies of the core and other processes, which a mutex cannot do.
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class file_write_lock {
public:
    // Waits for the exclusive lock on "<path>.lock", creating it (mode 0600)
    // when missing.
    explicit file_write_lock(const std::string& path);
    ~file_write_lock();
    file_write_lock(const file_write_lock&) = delete;
    file_write_lock& operator=(const file_write_lock&) = delete;

    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Name of the lock file of a path.
std::string lock_file_path(const std::string& path);

// Writes a temporary file beside `path` (created with mode 0600) through
// `write` (which answers false on failure), flushes it to disk, gives it
// `mode` and renames it over `path`.
// False, and `path` untouched, when any step fails.
bool replace_file(const std::string& path, mode_t mode, const std::function<bool(std::FILE*)>& write);
bool replace_file(const std::string& path, mode_t mode, std::string_view content);

// Removes the temporary files of replace_file that a crash left beside
// `path` ("<file>.tmp.XXXXXX"; the settings' ones hold VLC's password). Taken
// under the file's write lock, so a write under way keeps its own. Answers
// the paths removed.
std::vector<std::string> remove_leftover_temp_files(const std::string& path);

}  // namespace qs

/*
 * Manages one mkdtemp folder per object, made under $TMPDIR when the object is built and removed
 * with all its contents when it ends. Paths are plain string joins on the root, and write,
 * make_dir and symlink first make any missing parent folders.
 */
#include "support/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qs::test {

namespace fs = std::filesystem;

temp_folder::temp_folder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qs-test-XXXXXX";
    // mkdtemp fills in the X's in the string itself, and the result becomes root_.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    ::chmod(pattern.c_str(), 0755);
    root_ = pattern;
}

temp_folder::~temp_folder() {
    std::error_code ignored;
    // Tests may leave folders without permissions behind; give them back first.
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Links to folders are passed over, since permissions would follow the link and change a
        // target outside the root.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(root_, ignored);
}

std::string temp_folder::path(std::string_view relative) const {
    // This is a plain join: relative is not normalised, so path("a/b") is root_ + "/a/b".
    return root_ + "/" + std::string(relative);
}

std::string temp_folder::write(std::string_view relative, std::string_view content) {
    std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    // The stream's state after the write catches both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

std::string temp_folder::make_dir(std::string_view relative) {
    std::string full = path(relative);
    fs::create_directories(full);
    return full;
}

std::string temp_folder::symlink(std::string_view relative, const std::string& target) {
    std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    // target is stored as given, so a relative target resolves from the link's own folder.
    if (::symlink(target.c_str(), full.c_str()) != 0) throw std::runtime_error("symlink failed: " + full);
    return full;
}

std::string temp_folder::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened adds no characters, so the result is "".
    text << in.rdbuf();
    return text.str();
}

}  // namespace qs::test

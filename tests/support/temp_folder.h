#pragma once
// A temporary folder for one test, removed with everything in it at the end.
//
//   qs::test::temp_folder dir;
//   dir.write("skins/a.tpl", "text");      // makes the sub-folders
//   std::string p = dir.path("skins/a.tpl");
#include <string>
#include <string_view>

namespace qs::test {

class temp_folder {
public:
    // Made under $TMPDIR (or /tmp), mode 0755 so another user can read it.
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    // The folder itself, without a trailing '/'.
    const std::string& path() const { return root_; }
    // root + "/" + relative.
    std::string path(std::string_view relative) const;

    // Writes a file (parent folders made); returns its full path.
    std::string write(std::string_view relative, std::string_view content);
    // Makes a folder and its parents; returns its full path.
    std::string make_dir(std::string_view relative);
    // Makes a symbolic link at relative pointing at target (as given).
    std::string symlink(std::string_view relative, const std::string& target);
    // Reads a whole file ("" when it cannot be read).
    static std::string read(const std::string& path);

private:
    std::string root_;
};

}  // namespace qs::test

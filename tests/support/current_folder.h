#pragma once
// Enters a folder for the life of the object and goes back to the one it left.
// The program resolves its data paths from the current folder, as it runs from
// its own folder, so tests that stand in for it enter a temporary one.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace qs::test {

class scoped_current_folder {
public:
    explicit scoped_current_folder(const std::string& folder)
        : previous_(std::filesystem::current_path().string()) {
        if (::chdir(folder.c_str()) != 0) throw std::runtime_error("cannot enter " + folder);
    }
    ~scoped_current_folder() {
        if (::chdir(previous_.c_str()) != 0) std::abort();
    }
    scoped_current_folder(const scoped_current_folder&) = delete;
    scoped_current_folder& operator=(const scoped_current_folder&) = delete;

private:
    std::string previous_;
};

}  // namespace qs::test

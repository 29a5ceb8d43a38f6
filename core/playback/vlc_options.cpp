/*
 * Builds VLC's private options file from the user's vlcrc, copied line by line. Any http-password
 * line is dropped, and a [lua] section holding our password is added. A [qt] section turning off
 * the privacy question is added unless some line already sets qt-privacy-ask. The result is
 * written with mode 0600.
 */
#include "playback/vlc_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "base/files.h"
#include "platform/special_folders.h"

namespace qs {

namespace {

// The option a preferences line sets ("" for a section, a comment or a blank line).
std::string option_name(const std::string& line) {
    // " http-password = x" gives "http-password", with spaces and tabs trimmed around the name; a
    // line without '=' or with a blank name gives "".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return "";
    std::string name = line.substr(0, equals);
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    name.erase(0, first);
    name.erase(name.find_last_not_of(" \t") + 1);
    return name;
}

}  // namespace

std::string vlc_preferences_file() {
    std::string folder = get_shell_folder("AppData");
    return folder.empty() ? "" : folder + "/vlc/vlcrc";
}

bool write_vlc_options_file(const std::string& path, const std::string& password) {
    // A CR or LF would end the password's line and let the rest be read as another option line.
    if (password.find_first_of("\r\n") != std::string::npos) return false;
    std::string text;
    bool privacy_answered = false;
    const std::string preferences = vlc_preferences_file();
    // With no preferences file, or one that cannot be opened, the text holds only our lines.
    if (!preferences.empty()) {
        std::ifstream in(preferences, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            const std::string name = option_name(line);
            if (name == "http-password") continue;
            if (name == "qt-privacy-ask") privacy_answered = true;
            text += line + "\n";
        }
    }
    text += "[lua]\nhttp-password=" + password + "\n";
    if (!privacy_answered) text += "[qt]\nqt-privacy-ask=0\n";

    // O_NOFOLLOW makes open fail when path is a symbolic link, so the text is never written
    // through one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // An older file of other rights keeps them through O_TRUNC.
    bool written = ::fchmod(fd, 0600) == 0 && write_whole(fd, text);
    // A failed close counts as a failed write too.
    return ::close(fd) == 0 && written;
}

}  // namespace qs

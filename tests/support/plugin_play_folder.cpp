/*
 * Prepares a program folder for plug-ins that play through the main program, and reads back what
 * they asked of it. The constructor copies the source skins in, points TMPDIR at a private tmp
 * folder, and exports both fake servers' ports. The destructor removes these variables rather than
 * restoring earlier values. The tools server answers everything with an empty 200, and the fake
 * VLC with an ok control reply. The readers filter the servers' logged requests.
 */
#include "support/plugin_play_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "playback/playlist.h"
#include "util/settings.h"
#include "util/url.h"

namespace qs::test {

namespace fs = std::filesystem;

plugin_play_folder::plugin_play_folder() {
    fs::copy(fs::path(QS_SOURCE_DIR) / "skins", dir.path("skins"), fs::copy_options::recursive);
    setenv("TMPDIR", dir.make_dir("tmp").c_str(), 1);
    setenv("QS_HTTP_PORT", std::to_string(tools.port()).c_str(), 1);
    setenv("QS_VLC_HTTP_PORT", std::to_string(vlc.port()).c_str(), 1);
    tools.set_fallback(fake_response(200, ""));
    vlc.set_fallback(fake_response(200, "<control>ok</control>"));
    // The VLC path names no file, so no real VLC can be started.
    write_setting(settings_file, "VLC", "HttpPassword", "secret");
    write_setting(settings_file, "VLC", "Path", "/nonexistent/vlc");
}

plugin_play_folder::~plugin_play_folder() {
    unsetenv("TMPDIR");
    unsetenv("QS_HTTP_PORT");
    unsetenv("QS_VLC_HTTP_PORT");
}

std::string plugin_play_folder::playlist() const { return temp_folder::read(get_playlist_path()); }

std::vector<std::string> plugin_play_folder::tools_commands() const {
    std::vector<std::string> out;
    for (const auto& r : tools.requests()) out.push_back(r.target);
    return out;
}

std::vector<std::string> plugin_play_folder::vlc_controls() const {
    std::vector<std::string> out;
    for (const auto& r : vlc.requests())
        if (r.path() == "/control.html") out.push_back(r.query());
    return out;
}

::testing::AssertionResult plugin_play_folder::vlc_closed_then_given_the_playlist() const {
    const std::vector<std::string> controls = vlc_controls();
    // The add must carry the playlist path URL-encoded exactly as written here, or it will not
    // match.
    const std::string add = "control=add&mrl=" + url_encode_component(get_playlist_path());
    std::string seen;
    for (const auto& control : controls) seen += "\n  " + control;
    // Shutdown must be the very first control. Because add differs from shutdown, finding add
    // anywhere means it came after.
    if (controls.empty() || controls[0] != "control=shutdown")
        return ::testing::AssertionFailure() << "VLC was not closed first:" << seen;
    if (std::find(controls.begin(), controls.end(), add) == controls.end())
        return ::testing::AssertionFailure() << "VLC never got " << add << ":" << seen;
    return ::testing::AssertionSuccess();
}

}  // namespace qs::test

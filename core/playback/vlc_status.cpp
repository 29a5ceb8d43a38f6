#include "playback/vlc_status.h"

#include "playback/slideshow.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_process.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

constexpr int page_timeout_seconds = 3;

}  // namespace

std::string fetch_vlc_status() { return fetch_vlc_page("status.html", page_timeout_seconds); }
std::string fetch_vlc_position() { return fetch_vlc_page("position.html", page_timeout_seconds); }
std::string fetch_vlc_playlist() { return fetch_vlc_page("playlist.html", page_timeout_seconds); }

bool read_vlc_status(std::string& media, std::string& uri, std::string& state, std::string& length,
                     std::string& time) {
    std::string page = fetch_vlc_status();
    if (page.empty()) return false;
    media = text_between(page, "<media>", "</media>");
    uri = text_between(page, "<uri>", "</uri>");
    state = text_between(page, "<Lecture en cours>", "</Lecture en cours>");
    length = text_between(page, "<length>", "</length>");
    time = text_between(page, "<time>", "</time>");
    return true;
}

void send_mrl_to_vlc(const std::string& mrl) {
    write_log(log_info, "Ajout de [%s] à la playlist de VLC", mrl.c_str());
    std::string doubled = mrl;
    replace_all(doubled, "\\", "\\\\");
    run_vlc_command_http("add&mrl=" + url_encode(doubled));
    std::string first = text_between(fetch_vlc_position(), "<first>", "</first>");
    run_vlc_command_http("play&item=" + first);
}

void play_mrl(const std::string& mrl) {
    // Cleared first: whatever happens below, an earlier background picture's
    // stop must not stop what is now asked for.
    background_stop_pending = false;
    bool reuse = read_setting(settings_file, "Settings", "ReuseVLC", "1") != "0";
    if (!reuse) run_vlc_command_http("shutdown");
    // A VLC that another module started answers with our password: use it
    // rather than start a second one that could not bind the ports.
    if (!vlc_started && !(reuse && vlc_answers())) {
        start_vlc(mrl);
        return;
    }
    if (!run_vlc_command_http("empty")) {
        write_log(log_error,
                  "VLC est sensé être démarré mais Quillstream ne peut communiquer avec lui. "
                  "Redémarrage de VLC.");
        run_vlc_command_http("close");
        start_vlc(mrl);
        return;
    }
    send_mrl_to_vlc(mrl);
}

}  // namespace qs

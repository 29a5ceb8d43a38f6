#include "playback/vlc_status.h"

#include "playback/background_stop.h"
#include "playback/playlist_lock.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_process.h"
#include "playback/vlc_start_items.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

constexpr int page_timeout_seconds = 3;

struct page_escape {
    std::string_view entity;
    char character;
};
constexpr page_escape page_escapes[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&#13;", '\r'}, {"&#10;", '\n'},
};

std::string unescape_page_value(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&')
            for (const page_escape& e : page_escapes)
                if (text.substr(i, e.entity.size()) == e.entity) {
                    value += e.character;
                    i += e.entity.size();
                    replaced = true;
                    break;
                }
        if (!replaced) value += text[i++];
    }
    return value;
}

}  // namespace

std::string vlc_page_value(std::string_view page, std::string_view tag) {
    const std::string name(tag);
    return unescape_page_value(text_between(page, "<" + name + ">", "</" + name + ">"));
}

std::string fetch_vlc_status() { return fetch_vlc_page("status.html", page_timeout_seconds); }
std::string fetch_vlc_position() { return fetch_vlc_page("position.html", page_timeout_seconds); }
std::string fetch_vlc_playlist() { return fetch_vlc_page("playlist.html", page_timeout_seconds); }

bool read_vlc_status(std::string& media, std::string& uri, std::string& state, std::string& length,
                     std::string& time) {
    std::string page = fetch_vlc_status();
    if (page.empty()) return false;
    media = vlc_page_value(page, "media");
    uri = vlc_page_value(page, "uri");
    state = vlc_page_value(page, "Lecture en cours");
    length = vlc_page_value(page, "length");
    time = vlc_page_value(page, "time");
    return true;
}

void send_mrl_to_vlc(const std::string& mrl) {
    playlist_turn turn;
    write_log(log_info, "Ajout de [%s] à la playlist de VLC", log_excerpt(mrl).c_str());
    std::string doubled = mrl;
    replace_all(doubled, "\\", "\\\\");
    run_vlc_command_http("add&mrl=" + url_encode(doubled));
    std::string first = text_between(fetch_vlc_position(), "<first>", "</first>");
    run_vlc_command_http("play&item=" + first);
}

bool play_entries(const playlist_entries& entries) {
    playlist_turn turn;
    return play_mrl(build_playlist(entries));
}

bool empty_vlc_playlist(vlc_start_outcome outcome) {
    // A VLC started just now holds nothing yet: emptying it would only cost
    // the first play one more exchange with VLC.
    return outcome == vlc_start_outcome::started || run_vlc_command_http("empty");
}

bool play_mrl(const std::string& mrl) {
    playlist_turn turn;
    // First: whatever happens below, a background picture's pending stop,
    // whichever module showed it, must not stop what is now asked for.
    cancel_background_stop();
    if (read_setting(settings_file, "Settings", "ReuseVLC", "1") == "0") run_vlc_command_http("shutdown");
    // A VLC started for this play gets it on its command line and plays at
    // once; one already there is sent empty, add and play.
    const std::vector<std::string> items = vlc_start_items(mrl).value_or(std::vector<std::string>());
    vlc_start_outcome outcome = ensure_vlc_running(items);
    if (outcome == vlc_start_outcome::failed) return false;
    if (outcome != vlc_start_outcome::playing && !empty_vlc_playlist(outcome)) {
        write_log(log_error,
                  "VLC est sensé être démarré mais Quillstream ne peut communiquer avec lui. "
                  "Redémarrage de VLC.");
        run_vlc_command_http("close");
        outcome = ensure_vlc_running(items);
        if (outcome == vlc_start_outcome::failed) return false;
        if (outcome != vlc_start_outcome::playing && !empty_vlc_playlist(outcome)) return false;
    }
    // Started with it, VLC has it on its playlist already.
    if (outcome == vlc_start_outcome::playing)
        write_log(log_info, "Ajout de [%s] à la playlist de VLC", log_excerpt(mrl).c_str());
    else
        send_mrl_to_vlc(mrl);
    return true;
}

}  // namespace qs

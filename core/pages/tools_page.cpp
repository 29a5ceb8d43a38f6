/*
 * Serves /tools/<command>?<argument>. handle_tools_request looks the command up in a fixed table
 * and refuses a command reserved for the program's own modules unless the request carries the
 * tools secret header. It then runs the handler with the raw text after '?'. Handlers drive VLC,
 * playlists and slideshows, answer skin and template lookups, write the log and set the page mode.
 * The sound pages switch between the analogue and digital audio parameters through a hidden form
 * field, and toggle_sound keeps its state in a process-wide atomic seeded once from the
 * OpticalOutput setting.
 */
#include "pages/tools_page.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/decimal.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/textmap.h"
#include "net/tools_secret.h"
#include "pages/blank_page.h"
#include "pages/checked_play.h"
#include "pages/dispatcher.h"
#include "pages/page_tokens.h"
#include "pages/page_paths.h"
#include "pages/play_page.h"
#include "pages/state_changes.h"
#include "pages/template_engine.h"
#include "pages/unplayable_page.h"
#include "playback/background_media.h"
#include "playback/play_check.h"
#include "playback/playlist.h"
#include "playback/slideshow_registry.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_play.h"
#include "server/http_request.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/skin.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

constexpr const char* digital_audio = "69(en,ac3)";
constexpr const char* analogue_audio = "69(en,mp2)";

// -1 until the first toggle_sound of the process, then 0 or 1.
std::atomic<int> sound_on_optical{-1};

// The sound pages carry the chosen audio parameter only in this hidden "aud" field.
std::string audio_input(const char* value) {
    return std::string("<input type=\"hidden\" name=\"aud\" value=\"") + value +
           "\" bgcolor=\"#E1E1E12c\">";
}

// Declared noreturn: a command that ends with it does not come back to handle_tools_request.
[[noreturn]] void answer_text(http_request& request, const std::string& body) {
    request.begin_html_page();
    request.output->put(body);
    request.finish_response();
}

textmap named_parameters(const std::string& argument) {
    textmap query;
    // A '?' is put in front, as in a request URI. "file=a&time=5" then yields the file and time
    // parameters.
    parse_query_string("?" + argument, query);
    return query;
}

// Example: "a|b|" gives three entries, "a", "b" and "", each starting at 0. Empty text gives one
// empty entry.
void split_at_bars(const std::string& text, playlist_entries& entries) {
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        entries.emplace_back(text.substr(start, bar == std::string::npos ? bar : bar - start), 0);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
}

// Every line becomes an entry, blank ones included, with a trailing CR dropped. A file that cannot
// be opened throws estream.
void read_lines(const std::string& path, playlist_entries& entries) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw estream("cannot open " + path);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        entries.emplace_back(line, 0);
    }
}

}  // namespace

// The first step sends the other output's parameter and, after a second, follows the token link to
// step 2. Step 2 sends the current parameter again and returns to /play.html. Only "1" counts as
// digital for the parameter, and only "0" gets the analogue wording.
std::string repair_sound_body(bool second_step, const std::string& optical_output) {
    bool digital = optical_output == "1";
    const char* current = digital ? digital_audio : analogue_audio;
    const char* other = digital ? analogue_audio : digital_audio;
    bool analogue_text = optical_output == "0";
    std::string body = "<flags volume_key=true>";
    if (!second_step) {
        // A refresh may come without a Referer: its link holds a token.
        body += "<meta http-equiv=\"refresh\" content=\"1;url=/tools/repair_sound?2&amp;token=$token\">"
                "<form action=\"none\">";
        body += audio_input(other);
        body += "</form>";
        body += analogue_text ? "<p align=center>Rétablissement de la sortie analogique en cours...</p>"
                              : "<p align=center>Rétablissement de la sortie numérique en cours...</p>";
    } else {
        body += "<meta http-equiv=\"refresh\" content=\"1;url=/play.html\"><form action=\"none\">";
        body += audio_input(current);
        body += "</form>";
        body += analogue_text ? "<p align=center>Son basculé sur la sortie analogique</p>"
                              : "<p align=center>Son basculé sur la sortie numérique</p>";
    }
    return body;
}

std::string toggle_sound_body(bool on_optical_after) {
    std::string body = "<flags volume_key=true><meta http-equiv=\"refresh\" content=\"2;url=/play.html\">"
                       "<form action=\"none\">";
    body += audio_input(on_optical_after ? digital_audio : analogue_audio);
    body += "</form>";
    body += on_optical_after ? "<p align=center>Son basculé sur la sortie numérique</p>"
                             : "<p align=center>Son basculé sur la sortie analogique</p>";
    return body;
}

namespace {

// Each command ends the response, except set_page, which returns.
using tools_command_handler = void (*)(http_request& request, const std::string& argument);

// Who may run a command. The box's pages link to a few; every other one
// (playlists, VLC, pages, the log) answers only the program's own modules,
// which prove it with the program's secret.
enum tools_caller { any_caller, own_modules };

struct tools_command {
    const char* name;
    tools_command_handler run;
    tools_caller allowed;
};

void get_version_command(http_request& request, const std::string&) {
    answer_text(request, get_program_version());
}

// The argument is used as a path exactly as given, with no percent-decoding.
void put_page_command(http_request& request, const std::string& argument) {
    // Only the templates of the skins and of the plug-ins.
    if (!is_inside_template_folders(argument)) request.send_not_found();
    request.begin_html_page();
    render_template_file(request, argument);
    request.finish_response();
}

// Every other play, and VLC's end, stops a slideshow of any module.
void start_vlc_command(http_request& request, const std::string& argument) {
    // An empty argument starts VLC and leaves a running slideshow alone.
    if (!argument.empty()) stop_any_slideshow();
    start_vlc(argument);
    answer_text(request, "");
}

void run_vlc_command_http_command(http_request& request, const std::string& argument) {
    // Only close and shutdown stop a slideshow; other VLC commands leave it running.
    if (argument == "close" || argument == "shutdown") stop_any_slideshow();
    run_vlc_command_http(argument);
    answer_text(request, "");
}

void build_playlist_command(http_request& request, const std::string& argument) {
    playlist_entries entries;
    // The argument is split as it stands, without percent-decoding, so an entry cannot itself
    // contain '|'.
    split_at_bars(argument, entries);
    answer_text(request, build_playlist(entries));
}

void build_playlist_from_file_and_play_command(http_request& request, const std::string& argument) {
    std::string path = argument;
    percent_decode(path);
    // A playlist, never the log or the settings file read as one (nor
    // through a link that names a playlist).
    std::error_code error;
    // canonical resolves links and "..", so the playlist and file checks judge the real target. A
    // path that does not exist fails here.
    const std::string target = std::filesystem::canonical(path, error).string();
    if (error || !is_playlist_file(target) || classify_path(target) != path_file) request.send_not_found();
    stop_any_slideshow();
    playlist_entries entries;
    // The canonical path is read, the same one that was checked.
    read_lines(target, entries);
    play_entries(entries);
    answer_text(request, "");
}

void run_playlist_command(http_request& request, const std::string& argument) {
    stop_any_slideshow();
    // Answered once VLC has opened the disc or stopped on it: the plug-in's
    // page then says which (answer_with_play_page).
    if (play_mrl(argument)) check_play_start();
    answer_text(request, "");
}

void play_media_file_command(http_request& request, const std::string& argument) {
    // Two forms are accepted. "file=a.mkv&time=30" plays a.mkv from 30. Any argument without a
    // file parameter, such as "a%20b.mkv", is percent-decoded whole and plays "a b.mkv" from 0.
    textmap query = named_parameters(argument);
    std::string file = textmap_get(query, "file");
    int start_time = 0;
    if (!file.empty()) {
        start_time = decimal_int(textmap_get(query, "time"));
    } else {
        file = argument;
        percent_decode(file);
    }
    // The file is checked before any slideshow is stopped.
    refuse_unplayable_file(request, file);
    stop_any_slideshow();
    play_checked_entries(request, {playlist_entry(file, start_time)}, file);
    show_page(request, page_play);
}

void play_item_command(http_request& request, const std::string& argument) {
    textmap query = named_parameters(argument);
    // Encoded, the item stays one value of VLC's command.
    run_vlc_command_http("play&item=" + url_encode(textmap_get(query, "item")));
    // A 200 ms pause separates VLC's item change from the page that follows.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string back = textmap_get(query, "backurl");
    // backurl is followed only when is_page_to_return_to accepts it; otherwise the play page is
    // shown.
    if (back.empty() || !is_page_to_return_to(back)) show_page(request, page_play);
    redirect_internally(request, back);
}

void next_item_command(http_request& request, const std::string&) {
    // Forwarded inside the server, so next and previous act as the control page's own links do.
    redirect_internally(request, "/control?next");
}

void prev_item_command(http_request& request, const std::string&) {
    redirect_internally(request, "/control?previous");
}

void get_skin_dir_command(http_request& request, const std::string&) {
    answer_text(request, get_skin_dir());
}

void get_skin_background_command(http_request& request, const std::string&) {
    answer_text(request, get_skin_background());
}

void put_skin_background_command(http_request& request, const std::string&) {
    put_skin_background(true, true);
    answer_text(request, "");
}

void get_best_template_file_command(http_request& request, const std::string& argument) {
    textmap query = named_parameters(argument);
    answer_text(request, get_best_template_file(textmap_get(query, "tpl"), textmap_get(query, "plugin")));
}

void repair_sound_command(http_request& request, const std::string& argument) {
    std::string optical = read_setting(settings_file, "Settings", "OpticalOutput", "0");
    // Any argument at all, such as the "2&token=..." of the first step's refresh link, selects the
    // second step.
    std::string body = repair_sound_body(!argument.empty(), optical);
    // The refresh link's $token is filled in before the body is sent.
    replace_token_marker(body);
    send_blank_page(request, body);
}

void toggle_sound_command(http_request& request, const std::string&) {
    // Only the first toggle of the process seeds the state from the setting; later ones flip it
    // and ignore the setting. Example: with OpticalOutput "1", the first call stores 1, fetch_xor
    // returns 1 and leaves 0, so 1 ^ 1 gives 0 and the page reports analogue.
    int expected = -1;
    bool optical = read_setting(settings_file, "Settings", "OpticalOutput", "0") == "1";
    sound_on_optical.compare_exchange_strong(expected, optical ? 1 : 0);
    bool now_on_optical = (sound_on_optical.fetch_xor(1) ^ 1) == 1;
    send_blank_page(request, toggle_sound_body(now_on_optical));
}

[[noreturn]] void log_at(int level, http_request& request, const std::string& argument) {
    // The excerpt is passed as the argument of "%s", never as the format itself.
    write_log(level, "%s", log_excerpt(argument).c_str());
    answer_text(request, "");
}

void log_info_command(http_request& request, const std::string& argument) {
    log_at(log_info, request, argument);
}

void log_warning_command(http_request& request, const std::string& argument) {
    log_at(log_warning, request, argument);
}

void log_error_command(http_request& request, const std::string& argument) {
    log_at(log_error, request, argument);
}

void set_page_command(http_request&, const std::string& argument) {
    // Any other argument leaves the page mode unchanged.
    if (argument == "play") set_page_mode(page_play);
    if (argument == "status") set_page_mode(page_status);
}

// Names are matched exactly and case-sensitively. A name absent from the table gets not found.
const tools_command tools_commands[] = {
    {"get_version", get_version_command, own_modules},
    {"put_page", put_page_command, own_modules},
    {"start_vlc", start_vlc_command, own_modules},
    {"run_vlc_command_http", run_vlc_command_http_command, own_modules},
    {"build_playlist", build_playlist_command, own_modules},
    {"build_playlist_from_file_and_play", build_playlist_from_file_and_play_command, own_modules},
    {"run_playlist", run_playlist_command, own_modules},
    {"play_media_file", play_media_file_command, any_caller},
    {"play_item", play_item_command, any_caller},
    {"next_item", next_item_command, any_caller},
    {"prev_item", prev_item_command, any_caller},
    {"get_skin_dir", get_skin_dir_command, own_modules},
    {"get_skin_background", get_skin_background_command, own_modules},
    {"put_skin_background", put_skin_background_command, own_modules},
    {"get_best_template_file", get_best_template_file_command, own_modules},
    {"repair_sound", repair_sound_command, any_caller},
    {"toggle_sound", toggle_sound_command, any_caller},
    {"log_info", log_info_command, own_modules},
    {"log_warning", log_warning_command, own_modules},
    {"log_error", log_error_command, own_modules},
    {"set_page", set_page_command, own_modules},
};

}  // namespace

void handle_tools_request(http_request& request) {
    const std::string& uri = request.uri;
    // The command starts after the second '/': "/tools/play_item?item=3" gives the command
    // "play_item" and the argument "item=3". A URI with no second slash, such as "/tools", is not
    // found.
    size_t slash = uri.size() > 1 ? uri.find('/', 1) : std::string::npos;
    if (slash == std::string::npos) request.send_not_found();
    size_t mark = uri.find('?', slash + 1);
    std::string command = uri.substr(slash + 1, mark == std::string::npos ? mark : mark - slash - 1);
    std::string argument = mark == std::string::npos ? std::string() : uri.substr(mark + 1);

    for (const tools_command& known : tools_commands) {
        if (command != known.name) continue;
        // The secret is checked only for own_modules commands, before the handler runs. A wrong or
        // absent header answers forbidden.
        if (known.allowed == own_modules && !is_tools_secret(textmap_get(request.headers, tools_secret_header)))
            request.send_forbidden();
        known.run(request, argument);
        // Only the first matching entry runs; returning here covers set_page, whose handler comes
        // back.
        return;
    }
    request.send_not_found();
}

}  // namespace qs

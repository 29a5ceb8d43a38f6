/*
 * Serves /control, the seek request and the wait page. handle_control_request lets through only a
 * fixed set of player commands. It turns next and previous at the ends of the playlist into a wrap
 * or into nothing, according to VLC/Loop, and sends the result to VLC over HTTP before returning
 * to the page. handle_seek_request builds a seek from the form's fields and redirects internally
 * to backurl only when is_page_to_return_to accepts it. handle_wait_request shows a skinned page
 * that refreshes at once to an accepted URL.
 */
#include "pages/control_page.h"

#include <cctype>
#include <cstdint>
#include <utility>

#include "base/decimal.h"
#include "base/textmap.h"
#include "pages/dispatcher.h"
#include "pages/page_paths.h"
#include "pages/state_changes.h"
#include "pages/template_engine.h"
#include "playback/background_media.h"
#include "playback/slideshow_registry.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_link.h"
#include "playback/vlc_status.h"
#include "server/http_request.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/skin.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

constexpr const char* blank_lines =
    "&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;<br>";

// Each of these must match the whole query after '?'.
constexpr std::string_view plain_player_commands[] = {"pause", "stop", "next", "previous", "close", "fullscreen",
                                                      "play"};

// The commands that take one value, with the name of that value.
constexpr std::pair<std::string_view, std::string_view> valued_player_commands[] = {
    {"play", "item"}, {"seek", "seek_value"}, {"volume", "val"}};

// A number as the skins write it: maybe signed ("%2B" is the encoded '+'),
// maybe with decimals, then maybe its unit ("min", "sec", or "%25", the
// encoded '%'). Nothing that VLC's page would decode into another value.
bool is_command_value(std::string_view value) {
    // At most one sign is removed. "%2B" and "%2b" are both the encoded '+'.
    for (std::string_view sign : {"+", "-", "%2B", "%2b"}) {
        if (value.starts_with(sign)) {
            value.remove_prefix(sign.size());
            break;
        }
    }
    auto skip_digits = [&value] {
        size_t n = 0;
        while (n < value.size() && std::isdigit(static_cast<unsigned char>(value[n]))) ++n;
        value.remove_prefix(n);
        return n > 0;
    };
    // There must be at least one digit before any '.', and at least one after it: "1." and ".5"
    // both fail.
    if (!skip_digits()) return false;
    if (value.starts_with('.')) {
        value.remove_prefix(1);
        if (!skip_digits()) return false;
    }
    // After the number comes either exactly "%25" or letters only. "+5min", "30sec", "50%25" and
    // "120" pass; "5%" and "5 min" fail.
    if (value == "%25") return true;
    for (char c : value)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

bool is_player_command(std::string_view command) {
    for (std::string_view plain : plain_player_commands)
        if (command == plain) return true;
    // A valued command must read name&parameter=value and nothing more. "seek&seek_value=-2min"
    // passes. "seek&seek_value=1&x=2" fails because '&' is not a letter.
    for (auto [name, parameter] : valued_player_commands) {
        if (!command.starts_with(name)) continue;
        std::string_view rest = command.substr(name.size());
        if (!rest.starts_with('&') || !rest.substr(1).starts_with(parameter)) continue;
        rest.remove_prefix(1 + parameter.size());
        if (rest.starts_with('=') && is_command_value(rest.substr(1))) return true;
    }
    return false;
}

std::string playlist_step_command(const std::string& command, const std::string& status,
                                  const std::string& position, const std::string& loop,
                                  std::string* chapter_step) {
    // chapter_step is cleared first, so the caller finds it set only for a disc.
    if (chapter_step) chapter_step->clear();
    std::string uri = vlc_page_value(status, "uri");
    // On a "dvdsimple:" address, next and previous step through chapters. The playlist command
    // becomes "" and chapter_step carries chapter_n or chapter_p.
    if (uri.rfind("dvdsimple:", 0) == 0) {
        if (chapter_step) *chapter_step = command == "next" ? "chapter_n" : "chapter_p";
        return "";
    }
    std::string first = text_between(position, "<first>", "</first>");
    std::string current = text_between(position, "<current>", "</current>");
    std::string last = text_between(position, "<last>", "</last>");
    // If the position text has no current or last, the command goes through unchanged.
    if (current.empty() || last.empty()) return command;
    // At either end, loop "1" wraps by playing the other end's item; any other value turns the
    // step into nothing. With first 4, last 9 and current 9, next becomes "play&item=4".
    if (command == "previous" && current == first) return loop == "1" ? "play&item=" + last : "";
    if (command == "next" && current == last) return loop == "1" ? "play&item=" + first : "";
    return command;
}

void handle_control_request(http_request& request) {
    size_t mark = request.uri.find('?');
    // Without a query, this returns here without answering.
    if (mark == std::string::npos) return;
    std::string command = request.uri.substr(mark + 1);
    // An empty query passes this check and runs nothing, but the page is still returned to.
    if (!command.empty() && !is_player_command(command)) {
        write_log(log_warning, "Commande [%s] refusée par /control : ce n'est pas une commande du lecteur",
                  log_excerpt(command).c_str());
        request.send_error_page_fmt(false, 400, "Bad request",
                                    "\"%s\" is not a command of the player. /control takes pause, stop, next, "
                                    "previous, close, fullscreen, play&item=<id>, seek&seek_value=<value> and "
                                    "volume&val=<value>.",
                                    command);
    }
    if (command == "previous" || command == "next") {
        std::string status = fetch_vlc_status();
        std::string chapter_step;
        // The position is not fetched for a disc, since playlist_step_command ignores it there.
        std::string position = vlc_page_value(status, "uri").rfind("dvdsimple:", 0) == 0
                                   ? std::string()
                                   : fetch_vlc_position();
        command = playlist_step_command(command, status, position,
                                        read_setting(settings_file, "VLC", "Loop", "1"),
                                        &chapter_step);
        // A chapter step goes through run_vlc_command_rc while command is then "", so no HTTP
        // command follows it.
        if (!chapter_step.empty()) run_vlc_command_rc(chapter_step);
    }
    if (command == "close") {
        // Whichever module's slideshow runs, no "next" may follow.
        stop_any_slideshow();
        put_skin_background(true, true);
    }
    if (!command.empty()) run_vlc_command_http(command);
    return_to_page(request);
}

std::string seek_command(const std::string& query_uri) {
    textmap query;
    parse_query_string(query_uri, query);
    auto get = [&query](const char* name) { return textmap_get(query, name); };
    // The values go into VLC's command URL: encoded, they stay one value.
    if (get("forward") == "1") return "seek&seek_value=%2B" + url_encode(get("offset_forward")) + "min";
    if (get("backward") == "1") return "seek&seek_value=-" + url_encode(get("offset_backward")) + "min";
    // forward is checked before backward, and both before position. If none is "1", no seek runs.
    if (get("position") != "1") return "";
    auto number = [&get](const char* name) {
        std::string text = get(name);
        // An empty field counts as 0. Any other field is read by decimal_int and cast to 32 bits
        // unsigned.
        return uint32_t(text.empty() ? 0 : decimal_int(text));
    };
    // 32-bit arithmetic that wraps like the box's own counters.
    int32_t seconds = int32_t((number("hour") * 60u + number("minute")) * 60u + number("second"));
    // Hour 1, minute 2 and second 3 give (1*60+2)*60+3 = 3723, so the command is
    // "seek&seek_value=3723sec".
    return "seek&seek_value=" + std::to_string(seconds) + "sec";
}

void handle_seek_request(http_request& request) {
    std::string command = seek_command(request.uri);
    // The seek runs before the redirect. An empty command, as when no flag is set, only returns.
    if (!command.empty()) run_vlc_command_http(command);
    textmap query;
    parse_query_string(request.uri, query);
    std::string back = textmap_get(query, "backurl");
    // Only a page of this server that changes nothing; anything else returns
    // to the usual page.
    if (back.empty() || !is_page_to_return_to(back)) return_to_page(request);
    redirect_internally(request, back);
}

void handle_wait_request(http_request& request) {
    size_t mark = request.uri.find('?');
    // A request without '?', or with a URL that is_page_to_return_to refuses, gets 404.
    if (mark == std::string::npos) request.send_not_found();
    std::string url = request.uri.substr(mark + 1);
    if (!is_page_to_return_to(url)) request.send_not_found();
    request.begin_html_page();
    begin_template_page(request, get_best_template_file("blank.tpl", ""), true);
    outstream& out = *request.output;
    out.put("<meta http-equiv=\"refresh\" content=\"0;url=");
    // The URL is HTML-escaped inside the refresh attribute, so a quote in it cannot end the
    // attribute.
    out.put(html_escape(url));
    out.put("\">");
    out.put(blank_lines);
    out.put("Chargement en cours... Veuillez patienter.");
    out.put(blank_lines);
    finish_template_page(request);
    request.finish_response();
}

}  // namespace qs

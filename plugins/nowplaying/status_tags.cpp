#include <mutex>
#include <string_view>
#include <vector>

#include "base/decimal.h"
#include "base/textmap.h"
#include "cd_track_names.h"
#include "pages/state_changes.h"
#include "platform/disc_address.h"
#include "playback/disc_names.h"
#include "base/files.h"
#include "playback/media_kinds.h"
#include "playback/play_check.h"
#include "playback/vlc_status.h"
#include "status_target.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::nowplaying {

namespace {

// Shared by every request; the lock only keeps the texts whole.
std::mutex saved_lock;
std::string saved_no_media_url;
std::string saved_status_url;

}  // namespace

bool is_allowed_status_url(const std::string& url) {
    if (!is_page_to_return_to(url)) return false;
    std::string path = url.substr(0, url.find('?'));
    percent_decode(path);
    std::vector<std::string> segments;
    split_url_path(path, segments);
    return segments.empty() || to_lower_ascii(segments[0]) != "status";
}

std::string status_target(const std::string& uri, bool playing) {
    textmap query;
    parse_query_string(uri, query);
    std::string no_media = textmap_get(query, "NoMediaUrl");
    std::string status = textmap_get(query, "StatusUrl");
    std::lock_guard lock(saved_lock);
    if (!no_media.empty() && is_allowed_status_url(no_media)) saved_no_media_url = no_media;
    if (!status.empty() && is_allowed_status_url(status)) saved_status_url = status;
    return playing ? saved_status_url : saved_no_media_url;
}

bool playback_snapshot::playing() const {
    return read && !media.empty() && !length_text.empty() && !time_text.empty() && media != "background";
}

playback_snapshot read_playback() {
    playback_snapshot now;
    vlc_status_values status;
    now.read = read_vlc_status(status);
    now.media = std::move(status.media);
    now.mrl = std::move(status.uri);
    now.state = std::move(status.state);
    now.length_text = std::move(status.length);
    now.time_text = std::move(status.time);
    now.artist = std::move(status.artist);
    now.title = std::move(status.title);
    now.unreadable = std::move(status.unreadable);
    now.length = decimal_int(now.length_text);
    now.time = decimal_int(now.time_text);
    return now;
}

namespace {

// One content tag being rendered: its attributes (names in any case) and
// what VLC plays.
struct status_tag {
    const tag_attributes& attributes;
    const playback_snapshot& now;

    std::string attribute(std::string_view name) const { return textmap_get(attributes, name); }
};

// The line that reloads the page, written before every tag of the plug-in
// when Appearance/RefreshStatus is set.
std::string refresh_line(const std::string& page_uri) {
    const std::string refresh = read_setting(settings_file, "Appearance", "RefreshStatus", "0");
    if (refresh == "0") return "";
    return "<meta http-equiv=\"refresh\" content=\"" + html_escape(refresh) + ";url=" + html_escape(page_uri) +
           "\">\n";
}

std::string status_text(const status_tag& tag) {
    const playback_snapshot& now = tag.now;
    // Never shown as playing: what VLC stopped on, and why.
    if (!now.playing() && !now.unreadable.empty())
        return "<p><br>Lecture impossible :<br>" +
               html_escape(printable_text(get_last_path_component(now.unreadable))) + "<br>" +
               html_escape(printable_text(vlc_stop_explanation(vlc_failure_reason()))) + "</p>";
    std::string media = now.media, state = now.state;
    // A CD track is named by its album and its title in place of VLC's name
    // and the playing state.
    if (disc_address dvd; parse_dvd_address(now.mrl, dvd)) {
        media = dvd_display_name(dvd.path);
    } else if (std::string album, title; cd_track_namer().name_track(now.mrl, album, title)) {
        media = album;
        state = title;
    }
    // A name VLC reports may hold a file name's bytes: shown readably.
    std::string out = "<p><br>" + tag.attribute("StatusText") + "<br>" + html_escape(printable_text(media));
    if (!state.empty()) out += "<br>" + html_escape(printable_text(state));
    return out + "</p>";
}

// A song with its title tag: its lyrics page, by its artist and title.
std::string lyrics_link(const status_tag& tag) {
    const playback_snapshot& now = tag.now;
    const bool song = is_cd_address(now.mrl) || get_media_kind(now.mrl) == media_audio;
    if (!now.playing() || !song || now.title.empty()) return "";
    const std::string key = tag.attribute("Key");
    const bool digit = key.size() == 1 && key[0] >= '0' && key[0] <= '9';
    return "<a href=\"/lyrics?artist=" + url_encode_component(now.artist) +
           "&amp;song=" + url_encode_component(now.title) + "\"" +
           (digit ? " tvid=\"" + key + "\" accesskey=\"" + key + "\"" : "") + ">" + tag.attribute("Text") + "</a>";
}

std::string progress_bar(const status_tag& tag) {
    const int length = tag.now.length, time = tag.now.time;
    int width = decimal_int(tag.attribute("ProgressWidth"));
    if (width < 1) width = 488;
    // -1 (unknown time) counts as 0.
    const double elapsed = time < 0 ? 0 : time;
    const int bar = int(double(width) * elapsed / length);
    const int percent = int(elapsed * 100 / length);
    std::string color = tag.attribute("ProgressColor");
    if (color.empty()) color = "#b0000020";
    const std::string text = std::to_string(percent) + "%";
    std::string out = "<p><br></p>";
    out += "<table><tr><td align=left>" + format_duration(time) + "</td><td align=right>" +
           format_duration(length) + "</td></tr>";
    out += "<tr><td colspan=2>";
    out += "<table width=" + std::to_string(width) + " border=1 cellpadding=2 cellspacing=0 align=center><tr>";
    // At 0 the coloured cell would grow around its text into a bar: the bar
    // is then left out and the text stands alone.
    if (bar > 0) {
        out += "<td align=center bgcolor=\"" + color + "\" width=" + std::to_string(bar) + ">";
        if (percent <= 50) out += text;
        out += "</td>";
    }
    out += "<td align=center>";
    if (percent > 50 || bar == 0) out += text;
    return out + "</td></tr></table></td></tr></table>";
}

std::string seek_form(const status_tag& tag) {
    const std::string back = tag.attribute("BackUrl");
    const std::string hidden = back.empty() ? "" : "<input type=hidden name=backurl value=" + back + ">";
    const std::string dir = tag.attribute("Dir");
    if (dir == "Forward")
        return tag.attribute("SeekFwdPrefix") +
               "<form method=get action=/seek><input type=hidden name=forward value=1>" + hidden +
               "<input type=text size=3 maxlength=3 name=offset_forward></form>" + tag.attribute("SeekFwdPostfix");
    if (dir == "Backward")
        return tag.attribute("SeekBckPrefix") +
               "<form method=get action=/seek><input type=hidden name=backward value=1>" + hidden +
               "<input type=text size=3 maxlength=3 name=offset_backward></form>" + tag.attribute("SeekBckPostfix");
    if (dir == "Position")
        return tag.attribute("SeekPosPrefix") +
               "<form method=get action=/seek><input type=hidden name=position value=1>" + hidden +
               "<input type=text size=2 maxlength=2 name=hour>" + tag.attribute("SeekPosSeparator") +
               "<input type=text size=2 maxlength=2 name=minute></form>" + tag.attribute("SeekPosPostfix");
    return "";
}

// Discs get no bookmark.
std::string bookmark_link(const status_tag& tag) {
    if (is_cd_address(tag.now.mrl) || is_dvd_address(tag.now.mrl)) return "";
    return "<a href=/bookmark?action=set>" + tag.attribute("Text") + "</a>";
}

// Each kind of tag, by its Type (compared exactly): whether it shows only
// while VLC reports a length, and what writes it.
struct tag_kind {
    std::string_view type;
    bool needs_length;
    std::string (*render)(const status_tag& tag);
};
constexpr tag_kind tag_kinds[] = {
    {"Status", false, status_text},  {"LyricsLink", false, lyrics_link},   {"Progress", true, progress_bar},
    {"Seek", true, seek_form},       {"SetBookmark", true, bookmark_link},
};

}  // namespace

std::string render_status_tag(const std::string& tag, const std::string& page_uri,
                              const playback_snapshot& now) {
    std::string out = refresh_line(page_uri);
    tag_attributes attributes;
    parse_content_attributes(tag, attributes);
    const status_tag context{attributes, now};
    const std::string type = context.attribute("Type");
    for (const tag_kind& kind : tag_kinds) {
        if (kind.type != type) continue;
        if (!kind.needs_length || now.length > 0) out += kind.render(context);
        break;
    }
    return out;
}

}  // namespace qs::nowplaying

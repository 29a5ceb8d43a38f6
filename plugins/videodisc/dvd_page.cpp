/*
 * Builds the DVD page's HTML. render_dvd_page reads the disc and fills a dvd_page_view with the
 * clamped title set, the volume label and the stored language and subtitle preferences. It then
 * walks the content tags of the dvd.tpl template. For each tag, render_dvd_tag appends the blocks
 * the tag asks for, all drawn from the view's current title set. The language and subtitle blocks
 * become radio buttons through radios, which checks at most one choice, by comparing display names
 * with the stored preference.
 */
#include "dvd_page.h"

#include <algorithm>
#include <vector>

#include "dvd_languages.h"
#include "pages/template_engine.h"
#include "platform/drives.h"
#include "server/http_request.h"
#include "util/settings.h"
#include "util/skin.h"
#include "util/url.h"

namespace qs::videodisc {

namespace {

// Only the exact text "1" turns a block on; "yes", "0" or a missing attribute do not.
bool asks_for(const tag_attributes& tag, const char* block) { return textmap_get(tag, block) == "1"; }

// One radio button of the form's lang or sub choice.
struct radio_choice {
    int value;         // the stream number, -1 for none
    std::string name;  // compared with the preferred name
    std::string text;  // shown
};

// The choices as radio buttons; the first whose name is the preferred one
// is checked.
std::string radios(const char* field, const std::vector<radio_choice>& choices, const std::string& preferred) {
    std::string out;
    bool checked_one = false;
    for (const auto& choice : choices) {
        // checked_one makes this a first-match rule: with two French streams and "Français"
        // preferred, only the first is checked. When no name matches, no button is checked.
        bool checked = !checked_one && choice.name == preferred;
        checked_one = checked_one || checked;
        // An unchecked button leaves the slot empty, giving two spaces before value=, as the tests
        // expect.
        out += std::string("<input type=radio name=") + field + " " + (checked ? "checked" : "") +
               " value=" + std::to_string(choice.value) + ">" + choice.text + "</input><br>";
    }
    return out;
}

}  // namespace

std::string channel_text(int channels) {
    // Switches on the real channel count: channels 5 gives 6, shown as "5.1"; a count with no
    // usual name, such as 4, gives "4Ch".
    switch (channels + 1) {
    case 2: return "2.0";
    case 3: return "2.1";
    case 5: return "5.0";
    case 6: return "5.1";
    case 7: return "6.1";
    default: return std::to_string(channels + 1) + "Ch";
    }
}

std::string coding_text(int format) {
    switch (format) {
    case 0: return "AC3";
    case 2: return "MPEG1";
    case 3: return "MPEG2";
    case 4: return "LPCM";
    case 6: return "DTS";
    default: return "";
    }
}

std::string title_block(const std::string& label, const std::string& provider, const tag_attributes& tag) {
    // The provider is hidden when it only repeats the label; the two are compared in lower-case
    // ASCII on the raw texts, before prettifying. For example, label "STAR_WARS" with provider
    // "star_wars" shows the label alone.
    std::string shown_provider = to_lower_ascii(label) == to_lower_ascii(provider) ? "" : provider;
    // Both come from the disc: escaped.
    std::string l = html_escape(prettify_label(label)), v = html_escape(prettify_label(shown_provider));
    // Each non-empty part is joined to the prefix with a space, and the provider goes in
    // parentheses when both are present. With neither, DefaultTitle stands alone, without the
    // prefix.
    std::string prefix = textmap_get(tag, "TitlePrefix");
    if (!l.empty() && !v.empty()) return prefix + " " + l + " (" + v + ")";
    if (!l.empty()) return prefix + " " + l;
    if (!v.empty()) return prefix + " " + v;
    return textmap_get(tag, "DefaultTitle");
}

std::string languages_block(const title_set& set, const std::string& preferred) {
    std::vector<radio_choice> choices;
    for (size_t i = 0; i < set.audio.size(); ++i) {
        const audio_stream& stream = set.audio[i];
        // Streams without a language are skipped, but i still counts them, so each button's value
        // stays the stream's own index on the disc; the play request passes this index on as lang.
        if (stream.lang_type != 1) continue;
        std::string name = lookup_language_name(stream.lang_code);
        // For example, channels 5, format 0 and code "fr" give "Français 5.1 AC3". A format
        // without a name leaves a trailing space.
        std::string text = name + " " + channel_text(stream.channels) + " " + coding_text(stream.format);
        choices.push_back({int(i), name, text});
    }
    return radios("lang", choices, preferred);
}

std::string subtitles_block(const title_set& set, const std::string& preferred) {
    // No language is named "Aucun": it is checked exactly when it is preferred.
    std::vector<radio_choice> choices{{-1, "Aucun", "Aucun"}};
    for (size_t i = 0; i < set.subpictures.size(); ++i) {
        const subpicture_stream& stream = set.subpictures[i];
        if (stream.type != 1) continue;
        std::string name = lookup_language_name(stream.lang_code);
        choices.push_back({int(i), name, name});
    }
    return radios("sub", choices, preferred);
}

std::string start_block(const std::string& dvd_path, int title_set, const tag_attributes& tag) {
    // action=play makes the request play instead of showing a page again. The path is encoded once
    // here, and the browser encodes it again when the form is sent.
    return "<input type=hidden name=action value=play><br>"
           "<input type=hidden name=path value=" + url_encode(dvd_path) + "><br>"
           "<input type=hidden name=vts value=" + std::to_string(title_set) + "><br>"
           "<input type=submit value=" + textmap_get(tag, "StartText") + "><br>";
}

std::string title_list_block(const std::string& dvd_path, int title_set, int title_set_count) {
    // The request decodes a path= value twice (the form's hidden value comes
    // encoded by the page and again by the browser): the link encodes it
    // twice too, so a name holding '%' comes back as it is.
    std::string link_path = url_encode(url_encode(dvd_path));
    std::string out;
    // Title sets are numbered from 1. The current one is plain text and each other one links to
    // its own page; every entry is followed by a non-breaking space.
    for (int t = 1; t <= title_set_count; ++t) {
        if (t == title_set) {
            out += std::to_string(t);
        } else {
            std::string number = std::to_string(t);
            // The remote's digit keys pick title sets 1 to 9.
            std::string key = t <= 9 ? " tvid=" + number : "";
            out += "<a href=/dvd?path=" + link_path + "&vts=" + number + key + ">" + number + "</a>";
        }
        out += "&nbsp;";
    }
    return out;
}

std::string render_dvd_tag(const tag_attributes& tag, const dvd_disc& disc, const dvd_page_view& view) {
    // view.title_set must already lie within 1..count, which render_dvd_page ensures by clamping.
    // read_dvd_disc fails on a disc without title sets, so this index always has an entry.
    const title_set& current = disc.title_sets[size_t(view.title_set - 1)];
    std::string out;
    if (asks_for(tag, "Title")) out += title_block(view.volume_label, disc.provider, tag);
    if (asks_for(tag, "Languages")) out += languages_block(current, view.preferred_language);
    if (asks_for(tag, "SubTitles")) out += subtitles_block(current, view.preferred_subtitles);
    if (asks_for(tag, "Start")) out += start_block(view.dvd_path, view.title_set, tag);
    if (asks_for(tag, "TitleList")) out += title_list_block(view.dvd_path, view.title_set, int(disc.title_sets.size()));
    return out;
}

int clamp_title_set(int title_set, const dvd_disc& disc) {
    // With three title sets, 0 and -1 give 1 and 9 gives 3. The disc needs at least one title set
    // so that the low bound does not exceed the high one.
    return std::clamp(title_set, 1, int(disc.title_sets.size()));
}

void render_dvd_page(const std::string& dvd_path, int title_set, http_request& request) {
    dvd_disc disc;
    // Nothing has been written yet, so the caller can still send an answer of its own; dvd_request
    // follows a return from here with its invalid-DVD or drive-choice page.
    if (!read_dvd_disc(dvd_path, disc)) return;
    dvd_page_view view;
    view.dvd_path = dvd_path;
    view.title_set = clamp_title_set(title_set, disc);
    view.volume_label = get_path_volume_label(dvd_path);
    view.preferred_language = read_setting(settings_file, "DVD", "Language", "Français");
    view.preferred_subtitles = read_setting(settings_file, "DVD", "Subtitles", "Aucun");

    request.begin_html_page();
    begin_template_page(request, get_best_template_file("dvd.tpl", ""), false);
    // The same disc and view answer every content tag, so several tags of the template can each
    // ask for different blocks; the loop stops at the first empty tag.
    for (std::string tag = render_to_content_tag(request); !tag.empty(); tag = render_to_content_tag(request)) {
        tag_attributes attributes;
        parse_content_attributes(tag, attributes);
        request.output->put(render_dvd_tag(attributes, disc, view));
    }
    finish_template_page(request);
    request.finish_response();
}

}  // namespace qs::videodisc

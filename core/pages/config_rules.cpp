/*
 * Decides which setting values the settings page may save. why_setting_refused checks its cases in
 * order. Keys changed in the file only, and VLC's password, are refused whatever their value.
 * After that an empty value is allowed. The rest are checked by kind: VLC/Options against a fixed
 * table of stream-output options, VLC's option lines and value settings through the playback
 * option lists, and the skin against the skins folder. Each refusal is a French sentence naming
 * the setting and, where there is one, what is allowed.
 */
#include "pages/config_rules.h"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "base/paths.h"
#include "platform/child_process.h"
#include "playback/vlc_option_list.h"
#include "playback/vlc_option_settings.h"

namespace qs {

namespace {

// True for 1 to max_digits decimal digits with no sign. With 5, "00080" passes; "" and "123456"
// fail.
bool is_whole_number(std::string_view text, size_t max_digits) {
    return !text.empty() && text.size() <= max_digits && text.find_first_not_of("0123456789") == std::string::npos;
}

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> allowed) {
    for (std::string_view a : allowed)
        if (text == a) return true;
    return false;
}

// A host ("box", "192.168.1.20", "[::]") with an optional port and path of
// plain characters: an address to stream to, never a file.
bool is_stream_address(std::string_view text) {
    size_t host_end;
    // A bracketed host must close with ']' and hold at least one hex digit, ':' or '.'. "[::]"
    // passes; "[]" and "[::" fail. host_end then points just past ']'.
    if (!text.empty() && text[0] == '[') {
        host_end = text.find(']');
        if (host_end == std::string_view::npos || host_end == 1 ||
            text.substr(1, host_end - 1).find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
            return false;
        ++host_end;
    } else {
        // An unbracketed host runs up to the first ':' or '/'. It may not start with '-' or '.',
        // and may hold only letters, digits, '.' and '-'.
        host_end = text.find_first_of(":/");
        if (host_end == std::string_view::npos) host_end = text.size();
        std::string_view host = text.substr(0, host_end);
        if (host.empty() || host[0] == '-' || host[0] == '.' ||
            host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
                std::string_view::npos)
            return false;
    }
    std::string_view rest = text.substr(host_end);
    // A port is 1 to 5 digits running up to the next '/'. "box:8080/tv" leaves "/tv" to check;
    // "box:" and "box:123456" fail.
    if (!rest.empty() && rest[0] == ':') {
        size_t port_end = rest.find('/');
        if (!is_whole_number(rest.substr(1, port_end == std::string_view::npos ? rest.npos : port_end - 1), 5))
            return false;
        rest = port_end == std::string_view::npos ? std::string_view() : rest.substr(port_end);
    }
    if (rest.empty()) return true;
    // Any path left must start with '/', hold no "..", and use only letters, digits, '.', '_', '-'
    // and '/'. "box/a b" fails on the space.
    return rest[0] == '/' && rest.find("..") == std::string_view::npos &&
           rest.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-/") ==
               std::string_view::npos;
}

// The stream-output options the page accepts, by name; whether the value fits.
struct stream_option {
    std::string_view name;
    bool takes_value;
    // fits is null only for options that take no value; refused_stream_option never calls it for
    // those.
    bool (*fits)(std::string_view value);
};

// Names are matched exactly, without the leading "--". An option missing from this table is
// refused.
const stream_option stream_options[] = {
    {"sout-standard-access", true, [](std::string_view v) { return is_one_of(v, {"http", "udp"}); }},
    {"sout-standard-mux", true,
     [](std::string_view v) { return is_one_of(v, {"ts", "ps", "mpeg1", "ogg", "asf", "mkv"}); }},
    {"sout-standard-dst", true, is_stream_address},
    {"sout-mux-caching", true, [](std::string_view v) { return is_whole_number(v, 6); }},
    {"ttl", true, [](std::string_view v) { return is_whole_number(v, 3); }},
    {"sout-keep", false, nullptr},
    {"no-sout-keep", false, nullptr},
};

const stream_option* find_stream_option(std::string_view name) {
    for (const stream_option& option : stream_options)
        if (option.name == name) return &option;
    return nullptr;
}

constexpr const char* allowed_stream_options =
    " Depuis cette page, seules les options de sortie du flux sont permises : "
    "--sout-standard-access=http ou udp, --sout-standard-mux=ts, ps, mpeg1, ogg, asf ou mkv, "
    "--sout-standard-dst=<adresse>[:<port>][/<chemin>] (avec --sout-standard-access), --sout-keep, "
    "--no-sout-keep, --sout-mux-caching=<ms> et --ttl=<nombre>. Toute autre option de VLC se met dans "
    "Quillstream.xml.";

// The first word of the options the page refuses (or why), "" when all fit.
std::string refused_stream_option(const std::string& options) {
    const std::vector<std::string> words = split_command_words(options);
    bool has_destination = false, has_access = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Any word that does not start with "--" is refused. This includes a stray value that no
        // option consumed.
        if (word.rfind("--", 0) != 0) return word;
        const size_t equals = word.find('=');
        // The name is the text between "--" and '=', or the rest of the word: "--ttl=5" gives
        // "ttl", "--sout-keep" gives "sout-keep".
        const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const stream_option* option = find_stream_option(name);
        if (!option) return word;
        if (!option->takes_value) {
            // A flag written with "=value" is refused as a whole word.
            if (equals != std::string::npos) return word;
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            value = words[++i];
        } else {
            return word;
        }
        // A value given as a separate word is named with its option. "--ttl 1234" fails the
        // 3-digit limit and is reported as "--ttl 1234".
        if (!option->fits(value)) return word + (equals == std::string::npos ? " " + value : "");
        // Access and destination count only once their values have fit.
        has_access = has_access || name == "sout-standard-access";
        has_destination = has_destination || name == "sout-standard-dst";
    }
    // Without an access VLC takes the destination for a file to write.
    if (has_destination && !has_access) return "--sout-standard-dst sans --sout-standard-access";
    return "";
}

bool is_skin_folder(const std::string& name) {
    // A '/' or a leading '.' is rejected before classify_path sees the name, so only a folder
    // directly under skins/ passes.
    return name.find('/') == std::string::npos && name[0] != '.' && classify_path("skins/" + name) == path_folder;
}

}  // namespace

bool is_changed_in_file_only(const std::string& section, const std::string& key) {
    // Covers every Security key whatever its name, plus VLC/Path and Settings/ConfirmShutdown.
    // save_config_values and shown_value in config_page.cpp use this too.
    return section == "Security" || (section == "VLC" && key == "Path") ||
           (section == "Settings" && key == "ConfirmShutdown");
}

std::string why_setting_refused(const std::string& section, const std::string& key, const std::string& value) {
    // This check comes before the empty-value shortcut, so even emptying one of these keys is
    // refused.
    if (is_changed_in_file_only(section, key))
        return "« " + section + "/" + key + " » n'a pas été changé : qui peut joindre Quillstream, le programme qu'il "
               "lance et l'arrêt du PC sans confirmation se règlent dans Quillstream.xml, pas depuis cette page "
               "(modifiez le fichier, puis relancez Quillstream).";
    // Not even emptied: the running VLC keeps the one it was started with.
    if (section == "VLC" && key == "HttpPassword")
        return "Le mot de passe de VLC n'a pas été changé : Quillstream le choisit lui-même (pour en imposer "
               "un, modifiez Quillstream.xml).";
    // Every later check is skipped for an empty value. For VLC/Options this means no options at
    // all.
    if (value.empty()) return "";
    if (section == "VLC" && key == "Options") {
        const std::string refused = refused_stream_option(value);
        if (refused.empty()) return "";
        return "Les options de VLC n'ont pas été changées : « " + refused + " » n'est pas permis." +
               allowed_stream_options;
    }
    if (is_vlc_lines_setting(section, key)) {
        const std::string refused = first_refused_settings_line(settings_lines_of(value));
        if (refused.empty()) return "";
        return "Les options " + section + "/" + key + " n'ont pas été changées : VLC ne recevrait pas « " + refused +
               " ». Seules ces lignes " + std::string(playlist_option_prefix) + " lui sont transmises : " +
               describe_settable_vlc_options() + ".";
    }
    // A key with a value setting passes when carried_vlc_option accepts the option built from the
    // value.
    if (const std::optional<vlc_value_setting> setting = find_vlc_value_setting(section, key)) {
        const vlc_option option = vlc_setting_option(*setting, value);
        if (carried_vlc_option(option, true)) return "";
        return "La valeur de " + section + "/" + key + " n'a pas été changée : un nombre entier est attendu (" +
               describe_vlc_option(option.name) + ").";
    }
    if (section == "Appearance" && key == "Skin" && !is_skin_folder(value))
        return "L'habillage n'a pas été changé : « " + value + " » n'est pas un dossier de skins.";
    // Keys not named above are saved as sent.
    return "";
}

}  // namespace qs

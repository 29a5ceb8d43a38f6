/*
 * Splits an option's text at its first '=' and puts the playlist prefix before it.
 * settings_line_of keeps a settings line's text whole and reads an option only from what follows
 * the prefix.
 */
#include "playback/vlc_option.h"

#include <utility>

namespace qs {

vlc_option vlc_option_of(std::string_view text) {
    // "a=b=c" gives the name "a" and the value "b=c".
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return {std::string(text), std::nullopt};
    return {std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

std::string playlist_option_line(const vlc_option& option) {
    return std::string(playlist_option_prefix) + option.text();
}

settings_line settings_line_of(std::string text) {
    std::optional<vlc_option> option;
    if (std::string_view(text).starts_with(playlist_option_prefix))
        option = vlc_option_of(std::string_view(text).substr(playlist_option_prefix.size()));
    return {std::move(text), std::move(option)};
}

}  // namespace qs

#include "playback/vlc_start_items.h"

#include <fstream>
#include <sstream>

#include "playback/playlist.h"
#include "playback/playlist_lock.h"
#include "playback/vlc_items.h"

namespace qs {

namespace {

// What a command line may hold is bounded (some 2 MB, the environment
// included): a longer playlist goes through the commands.
constexpr size_t max_command_line_bytes = 256 * 1024;

}  // namespace

std::optional<std::vector<std::string>> vlc_start_items(const std::string& mrl) {
    if (mrl != get_playlist_path()) {
        std::optional<std::string> address = vlc_item_address(mrl);
        if (!address) return std::nullopt;
        return std::vector<std::string>{std::move(*address)};
    }
    std::string text;
    {
        playlist_turn turn;  // never a file half written
        std::ifstream in(get_vlc_items_path(), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::vector<std::string> words;
    for (vlc_item& item : read_vlc_items_text(text)) {
        // Only a URI may name an item there: a word that began with '-'
        // would be taken for an option.
        if (!vlc_item_address(item.address)) return std::nullopt;
        words.push_back(std::move(item.address));
        if (!item.name.empty()) words.push_back(":meta-title=" + item.name);
        for (const std::string& option : item.options) words.push_back(":" + option);
    }
    size_t size = 0;
    for (const std::string& word : words) size += word.size() + 1;
    if (size > max_command_line_bytes) return std::nullopt;
    return words;
}

}  // namespace qs

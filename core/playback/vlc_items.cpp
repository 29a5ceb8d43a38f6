#include "playback/vlc_items.h"

#include <utility>
#include <variant>

#include "playback/vlc_option_list.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

constexpr std::string_view transcode_prefix = "sout-transcode-";
constexpr std::string_view canvas_prefix = "canvas-";

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The transcode chain of one item as its lines build it: a key given again
// takes the place of its earlier value (the settings' lines come after the
// program's), and every picture filter goes into the one vfilter value VLC
// keeps.
class transcode_chain {
public:
    void set(std::string_view key, const vlc_option& option) {
        if (key == "vfilter") {
            add_filters(*option.value);
            key_at(key);
            return;
        }
        key_at(key).second = option.value ? "=" + *option.value : "";
    }
    void set_deinterlace_mode(std::string_view mode) { deinterlace_mode_ = mode; }
    void add_canvas_option(std::string option) { canvas_options_.push_back(std::move(option)); }

    // "key=value,flag,..." with the picture filters in their order and the
    // canvas last, so that whatever a filter does to the picture, it still
    // reaches the box fitted to its screen and in its shape.
    std::string text() const {
        std::vector<std::string> parts;
        for (const auto& [key, value] : keys_) parts.push_back(key == "vfilter" ? "vfilter=" + filters() : key + value);
        return join_texts(parts, ",");
    }

private:
    std::pair<std::string, std::string>& key_at(std::string_view key) {
        for (auto& entry : keys_)
            if (entry.first == key) return entry;
        return keys_.emplace_back(std::string(key), "");
    }

    void add_filters(std::string_view names) {
        do {
            const std::string_view name = take_filter_name(names);
            if (name == "canvas") has_canvas_ = true;
            else filters_.emplace_back(name);
        } while (!names.empty());
    }

    // Several filters go in quotes: VLC 3 ends an unquoted value of the
    // chain at the first filter's closing brace, and drops the filters after it.
    std::string filters() const {
        std::vector<std::string> chain;
        for (const std::string& name : filters_)
            chain.push_back(name == "deinterlace" && !deinterlace_mode_.empty() ? name + "{mode=" + deinterlace_mode_ + "}"
                                                                                : name);
        if (has_canvas_)
            chain.push_back(canvas_options_.empty() ? "canvas" : "canvas{" + join_texts(canvas_options_, ",") + "}");
        return chain.size() > 1 ? "\"" + join_texts(chain, ":") + "\"" : join_texts(chain, ":");
    }

    std::vector<std::pair<std::string, std::string>> keys_;  // key, then "=value" or "" for a flag
    std::vector<std::string> filters_;
    bool has_canvas_ = false;
    std::vector<std::string> canvas_options_;
    std::string deinterlace_mode_;
};

}  // namespace

std::optional<std::string> vlc_item_address(std::string_view path) {
    if (!path.empty() && path[0] == '/') {
        static const char_set encoded = all_but_unreserved("/");
        return "file://" + url_encode_set(path, encoded);
    }
    if (!path.empty() && is_letter(path[0]) && has_url_scheme(path) &&
        path.substr(path.find(':') + 1).substr(0, 2) == "//")
        return std::string(path);
    return std::nullopt;
}

std::optional<vlc_item> vlc_item_of(const playlist_block& block) {
    std::string source = block.location;
    std::vector<std::string> options;
    transcode_chain chain;
    bool wants_chain = false;
    for (const playlist_line& line : block.lines) {
        const settings_line* from_settings = std::get_if<settings_line>(&line);
        // A line of the settings that spells no option goes nowhere.
        if (from_settings && !from_settings->option) continue;
        const vlc_option& option = from_settings ? *from_settings->option : std::get<vlc_option>(line);
        const vlc_option_rule* rule = carried_vlc_option(option, from_settings != nullptr);
        if (!rule) continue;
        switch (rule->use) {
        case vlc_option_use::transcode_wanted:
            wants_chain = true;  // the chain is ours; the option's own value is never used
            break;
        case vlc_option_use::transcode_key:
            chain.set(std::string_view(option.name).substr(transcode_prefix.size()), option);
            break;
        case vlc_option_use::deinterlace_mode:
            chain.set_deinterlace_mode(*option.value);
            break;
        case vlc_option_use::canvas_option:
            chain.add_canvas_option(option.name.substr(canvas_prefix.size()) + "=" + *option.value);
            break;
        case vlc_option_use::picture_file:
            source = *option.value;  // VLC 3 shows the image file itself
            options.push_back("image-duration=-1");
            break;
        case vlc_option_use::item_option:
            options.push_back(option.text());
            break;
        }
    }
    std::optional<std::string> address = vlc_item_address(source);
    if (!address) return std::nullopt;
    if (wants_chain) options.push_back("sout=#transcode{" + chain.text() + "}:std");
    const size_t comma = block.info.find(',');
    return vlc_item{std::move(*address), comma == std::string::npos ? "" : block.info.substr(comma + 1),
                    std::move(options)};
}

std::string vlc_items_text(const std::vector<vlc_item>& items) {
    std::string out;
    for (const vlc_item& item : items) {
        bool one_line = fits_one_line(item.address) && fits_one_line(item.name);
        for (const std::string& option : item.options) one_line = one_line && fits_one_line(option);
        if (!one_line) continue;
        out += "item " + item.address + "\n";
        if (!item.name.empty()) out += "name " + item.name + "\n";
        for (const std::string& option : item.options) out += "option " + option + "\n";
    }
    return out;
}

std::vector<vlc_item> read_vlc_items_text(std::string_view text) {
    std::vector<vlc_item> items;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos) continue;
        const std::string_view kind = line.substr(0, blank), value = line.substr(blank + 1);
        if (kind == "item") items.push_back({std::string(value), "", {}});
        else if (items.empty()) continue;
        else if (kind == "name") items.back().name = value;
        else if (kind == "option") items.back().options.emplace_back(value);
    }
    return items;
}

}  // namespace qs

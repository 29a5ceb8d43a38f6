#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace qs {

// Case conversion touches ASCII letters only: bytes of UTF-8 sequences stay.
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
std::string to_lower_ascii(std::string_view text);
std::string to_upper_ascii(std::string_view text);

int compare_ignoring_case(std::string_view a, std::string_view b);
bool equal_ignoring_case(std::string_view a, std::string_view b);
// Where `word` first occurs in text from `from` on, ASCII case ignored; npos
// when it does not.
size_t find_ignoring_case(std::string_view text, std::string_view word, size_t from = 0);

struct ci_less {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        return compare_ignoring_case(a, b) < 0;
    }
};

// Text map whose names compare without regard to case.
using textmap = std::map<std::string, std::string, ci_less>;
// Text map whose names compare exactly.
using exact_textmap = std::map<std::string, std::string, std::less<>>;

// A sorted list of texts, ordered without regard to case, that keeps every
// entry: "A.mp3" and "a.mp3" are both there, in the order they were added.
using sorted_text_list = std::multiset<std::string, ci_less>;

// Put with the text-map rule the whole system relies on: an empty value
// removes the name, any other value replaces or adds it.
template <class Map>
void textmap_put(Map& map, std::string_view name, std::string_view value) {
    auto it = map.find(name);
    if (value.empty()) {
        if (it != map.end()) map.erase(it);
    } else if (it != map.end()) {
        it->second.assign(value);
    } else {
        map.emplace(std::string(name), std::string(value));
    }
}

// Value of a name, the empty text when the map lacks it.
template <class Map>
std::string textmap_get(const Map& map, std::string_view name) {
    auto it = map.find(name);
    return it == map.end() ? std::string() : it->second;
}

}  // namespace qs

#include "balanced_markup.h"

#include <algorithm>
#include <vector>

#include "base/textmap.h"

namespace qs::tvlistings {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Elements that have no closing tag; "fake" is what the grid's rewriting
// makes of its pictures and links (their "</a>" no longer closes anything).
bool is_void_element(const std::string& name) {
    static const char* const names[] = {"area", "base", "br",    "col",   "embed", "hr",   "img",  "input",
                                        "link", "meta", "param", "source", "track", "wbr", "fake"};
    return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return name == n; }) !=
           std::end(names);
}

// Parts of a table: outside a table of the markup, they would act on the
// table of the page around it (a row there ends the page's own cell).
bool is_table_part(const std::string& name) {
    static const char* const names[] = {"tr", "td", "th", "tbody", "thead", "tfoot", "caption", "colgroup", "col"};
    return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return name == n; }) !=
           std::end(names);
}

// The end of the tag that starts at `at` (the position after its '>'),
// quoted attribute values read whole; npos when it does not end.
size_t tag_end(std::string_view html, size_t at) {
    char quote = 0;
    for (size_t i = at + 1; i < html.size(); ++i) {
        char c = html[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The tag's name, in lower case, from `from` on.
std::string tag_name(std::string_view html, size_t from) {
    size_t end = from;
    while (end < html.size() && (is_letter(html[end]) || (html[end] >= '0' && html[end] <= '9'))) ++end;
    return to_lower_ascii(html.substr(from, end - from));
}

}  // namespace

std::string balance_markup(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    std::vector<std::string> open;
    size_t at = 0;
    while (at < html.size()) {
        size_t next = html.find('<', at);
        if (next == std::string_view::npos) next = html.size();
        out.append(html.substr(at, next - at));
        at = next;
        if (at == html.size()) break;
        const bool closing = at + 1 < html.size() && html[at + 1] == '/';
        const size_t name_at = at + (closing ? 2 : 1);
        const size_t end = name_at < html.size() && is_letter(html[name_at]) ? tag_end(html, at)
                                                                              : std::string_view::npos;
        if (end == std::string_view::npos) {  // no tag: text
            out += '<';
            ++at;
            continue;
        }
        const std::string name = tag_name(html, name_at);
        if (closing) {
            auto found = std::find(open.rbegin(), open.rend(), name);
            if (found != open.rend()) {
                // The elements it skips end before it.
                for (auto skipped = open.rbegin(); skipped != found; ++skipped) out += "</" + *skipped + ">";
                open.erase(std::prev(found.base()), open.end());
                out.append(html.substr(at, end - at));
            }
        } else if (!is_table_part(name) || std::find(open.begin(), open.end(), "table") != open.end()) {
            out.append(html.substr(at, end - at));
            if (!is_void_element(name) && html[end - 2] != '/') open.push_back(name);
        }
        at = end;
    }
    for (auto element = open.rbegin(); element != open.rend(); ++element) out += "</" + *element + ">";
    return out;
}

}  // namespace qs::tvlistings

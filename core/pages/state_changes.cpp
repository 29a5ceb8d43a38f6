#include "pages/state_changes.h"

#include <string>
#include <vector>

#include "base/textmap.h"
#include "net/own_host.h"
#include "util/local_path.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

constexpr std::string_view outside_content_pages[] = {"proxy", "lyrics", "meteo", "guidetele"};

// The path's segments, decoded, as the dispatcher reads them.
std::vector<std::string> segments_of(std::string_view uri) {
    std::string path(uri.substr(0, uri.find_first_of("?#")));
    percent_decode(path);
    std::vector<std::string> segments;
    split_url_path(path, segments);
    return segments;
}

std::string first_segment(std::string_view uri) {
    std::vector<std::string> segments = segments_of(uri);
    return segments.empty() ? "" : to_lower_ascii(segments[0]);
}

}  // namespace

bool changes_state(std::string_view uri) {
    std::vector<std::string> segments = segments_of(uri);
    if (segments.empty()) return false;
    std::string first = to_lower_ascii(segments[0]);
    if (segments.size() == 1 && (first == "quit" || first == "unload_plugins" || first == "reload_plugins"))
        return true;
    if (first == "tools" || first == "shutdown") return true;
    if (first == "favedit") return segments.size() > 1;
    size_t mark = uri.find('?');
    std::string_view query = mark == std::string_view::npos ? std::string_view() : uri.substr(mark + 1);
    if (first == "bookmark") {
        textmap values;
        parse_query_string(uri, values);
        return textmap_get(values, "action") != "list";
    }
    if (first == "list") return query.find("numkey") != std::string_view::npos;
    return false;
}

bool is_outside_referer(std::string_view referer) {
    if (referer.empty()) return false;
    std::string_view path = referer;
    if (referer[0] != '/') {
        // A whole address: this server under another of its names, or elsewhere.
        size_t authority = referer.find("://");
        if (authority == std::string_view::npos || !has_url_scheme(referer)) return true;
        authority += 3;
        size_t end = referer.find_first_of("/?#", authority);
        std::string_view host = referer.substr(authority, end == std::string_view::npos ? std::string_view::npos
                                                                                          : end - authority);
        size_t colon = host.rfind(':');
        if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos)
            host = host.substr(0, colon);
        if (host.find('@') != std::string_view::npos || !names_this_machine(host)) return true;
        path = end == std::string_view::npos ? std::string_view("/") : referer.substr(end);
    }
    std::string first = first_segment(path);
    for (std::string_view page : outside_content_pages)
        if (first == page) return true;
    return false;
}

bool is_page_to_return_to(std::string_view url) { return is_local_path(url) && !changes_state(url); }

}  // namespace qs

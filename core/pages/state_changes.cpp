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
constexpr std::string_view player_pages[] = {"play", "slideshow", "control", "seek", "cdda"};
constexpr std::string_view server_commands[] = {"quit", "unload_plugins", "reload_plugins"};

template <size_t N>
bool is_one_of(const std::string& name, const std::string_view (&names)[N]) {
    for (std::string_view known : names)
        if (name == known) return true;
    return false;
}

std::string_view path_of(std::string_view uri) { return uri.substr(0, uri.find_first_of("?#")); }

// The path's segments, decoded, as the dispatcher reads them.
std::vector<std::string> segments_of(std::string_view uri) {
    std::string path(path_of(uri));
    percent_decode(path);
    std::vector<std::string> segments;
    split_url_path(path, segments);
    return segments;
}

// Whether the page at that local URI shows outside content. The dispatcher
// picks a page by the decoded path, the plug-in host by the raw URI's first
// segment: either one naming such a page counts.
bool shows_outside_content(std::string_view uri) {
    std::vector<std::string> segments = segments_of(uri);
    if (!segments.empty() && is_one_of(to_lower_ascii(segments[0]), outside_content_pages)) return true;
    std::string_view raw = path_of(uri);
    if (!raw.empty() && raw[0] == '/') raw.remove_prefix(1);
    return is_one_of(to_lower_ascii(raw.substr(0, raw.find('/'))), outside_content_pages);
}

// A whole address in a Referer: whether it names this machine (with
// another name or port than the request's Host), and its path.
bool names_this_machine_at(std::string_view address, std::string_view& path) {
    size_t authority = address.find("://");
    if (authority == std::string_view::npos || !has_url_scheme(address)) return false;
    authority += 3;
    size_t end = address.find_first_of("/?#", authority);
    std::string_view host_and_port =
        address.substr(authority, end == std::string_view::npos ? std::string_view::npos : end - authority);
    path = end == std::string_view::npos ? std::string_view("/") : address.substr(end);
    return host_and_port.find('@') == std::string_view::npos && names_this_server(host_and_port);
}

}  // namespace

state_change state_change_of(std::string_view uri) {
    std::vector<std::string> segments = segments_of(uri);
    if (segments.empty()) return state_change::none;
    std::string first = to_lower_ascii(segments[0]);
    if (segments.size() == 1 && is_one_of(first, server_commands)) return state_change::guarded;
    if (first == "shutdown") return state_change::own_token;
    if (first == "tools" || is_one_of(first, player_pages)) return state_change::guarded;
    if (first == "favedit" && segments.size() > 1) return state_change::guarded;
    // A DVD's page may play at once; only the bare /dvd lists the drives.
    if (first == "dvd" && uri.find('?') != std::string_view::npos) return state_change::guarded;
    if (first == "bookmark") {
        textmap values;
        parse_query_string(uri, values);
        if (textmap_get(values, "action") != "list") return state_change::guarded;
    }
    return state_change::none;
}

bool changes_state(std::string_view uri) { return state_change_of(uri) != state_change::none; }

referer_source source_of_referer(std::string_view referer) {
    if (referer.empty()) return referer_source::none;
    if (referer[0] == '/') {
        if (shows_outside_content(referer)) return referer_source::outside;
        if (path_of(referer) == "/") return referer_source::origin_only;
        // "//host/..." and the like are other sites to a browser.
        return is_local_path(referer) ? referer_source::own_page : referer_source::this_machine;
    }
    std::string_view path;
    if (referer[0] == ':') {
        // The request's host (written without a port) at another port.
        size_t end = referer.find_first_not_of("0123456789", 1);
        if (end == 1 || (end != std::string_view::npos && referer[end] != '/')) return referer_source::outside;
        path = end == std::string_view::npos ? std::string_view("/") : referer.substr(end);
    } else if (!names_this_machine_at(referer, path)) {
        return referer_source::outside;
    }
    return shows_outside_content(path) ? referer_source::outside : referer_source::this_machine;
}

bool is_page_to_return_to(std::string_view url) { return is_local_path(url) && !changes_state(url); }

}  // namespace qs

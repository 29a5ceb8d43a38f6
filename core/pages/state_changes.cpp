#include "pages/state_changes.h"

#include "net/own_host.h"
#include "pages/page_lookup.h"
#include "util/local_path.h"
#include "util/url.h"

namespace qs {

namespace {

bool shows_outside_content(std::string_view local_uri) {
    return kind_of_page_at(local_uri) == page_kind::shows_outside_content;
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

referer_source source_of_referer(std::string_view referer) {
    if (referer.empty()) return referer_source::none;
    if (referer[0] == '/') {
        page_kind page = kind_of_page_at(referer);
        if (page == page_kind::shows_outside_content) return referer_source::outside;
        if (page == page_kind::forwards) return referer_source::forwarded;
        if (path_segments_of(referer).empty()) return referer_source::origin_only;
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
    if (path[0] != '/') path = "/";  // "http://host?x" is the root's
    return shows_outside_content(path) ? referer_source::outside : referer_source::this_machine;
}

bool is_page_to_return_to(std::string_view url) {
    if (!is_local_path(url)) return false;
    page_kind page = kind_of_page_at(url);
    return page == page_kind::plain || page == page_kind::shows_outside_content;
}

}  // namespace qs

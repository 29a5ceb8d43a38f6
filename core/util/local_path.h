#pragma once
// The one rule for "a page of this server" wherever a URL comes from request
// text, a stored file or a remembered value and the server follows it or
// hands it to the box: internal redirects (the dispatcher refuses any other
// target), backurl parameters, /wait's refresh target, /status's remembered
// pages, favourites' "url:" links, and any later link of that kind
// (bookmarks' backurl, the favourites editor's "url:" links): call
// is_local_path before using such a text, and fall back to the page's usual
// target when it is refused.
#include <string_view>

namespace qs {

// True for "/" followed by anything but a second '/' or a '\': "//host" and
// "/\host" are other sites to a browser, and a text with a scheme
// ("http://...", "javascript:...") does not begin with '/'. Control
// characters (below 0x20 and 0x7F) are refused anywhere, since browsers drop
// tabs and line breaks from URLs ("/\t/host" would become "//host"). The
// empty text is refused.
bool is_local_path(std::string_view text);

}  // namespace qs

#include "pages/change_guard.h"

#include "base/textmap.h"
#include "net/tools_secret.h"
#include "pages/page_tokens.h"
#include "pages/template_engine.h"
#include "server/http_request.h"
#include "server/refusal_log.h"
#include "util/log.h"
#include "util/skin.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

bool changes_something(page_kind page) {
    return page == page_kind::changes || page == page_kind::changes_on_own_token;
}

// The skin's page that asks to confirm; the default skin has it.
constexpr const char* confirm_template = "confirm.tpl";

// The request's URI as a local path: an absolute URI loses its scheme and
// authority.
std::string local_uri(const http_request& request) {
    if (!has_url_scheme(request.uri)) return request.uri;
    size_t authority = request.uri.find("://");
    size_t path = authority == std::string::npos ? std::string::npos : request.uri.find('/', authority + 3);
    return path == std::string::npos ? "/" : request.uri.substr(path);
}

// The token of the link, if the URI holds one: taken out of the URI either
// way (no page reads it), and remembered when it was issued for this link.
void take_link_token(http_request& request) {
    std::string uri = request.uri;
    std::string token = take_token_fields(uri);
    if (uri == request.uri) return;
    request.uri = uri;
    request.parse_request_uri();
    std::string link = local_uri(request);
    if (!token.empty() && take_page_token(token, link)) request.token_link = link;
}

// A picture, a frame, a script of some page: the browser says so (Fetch
// metadata), and such a request is never a person's choice to confirm.
bool is_subresource(const http_request& request) {
    std::string destination = textmap_get(request.headers, "sec-fetch-dest");
    return !destination.empty() && destination != "document";
}

// The link as the box may read it on the page: decoded, each byte that is
// no text written \xHH.
std::string readable_link(const std::string& link) {
    std::string decoded = link;
    percent_decode(decoded);
    return html_escape(printable_text(decoded));
}

void write_asked_line(const std::string& client, int count) {
    std::string times = count > 1 ? " (" + std::to_string(count) + " fois depuis la ligne précédente)" : "";
    write_log(log_warning, "Changement demandé par [%s] sans page d'origine de ce serveur : confirmation demandée%s",
              client.c_str(), times.c_str());
}

// The skin's page that asks to confirm: what the request asked for, and a
// link that does it with a token of its own. Never framed by another page,
// never kept by a cache.
[[noreturn]] void ask_to_confirm(http_request& request) {
    const std::string link = local_uri(request);
    // The access log has each request; a page of another site may send many.
    static refusal_log asked(write_asked_line);
    asked.refused(request.client_address.text());
    request.keep_alive = false;
    request.write_response_head(200, "OK", http_request::framed_by::nobody);
    request.write_content_type("text/html");
    request.write_header_line("Cache-Control", "no-store");
    request.close_header_block();
    std::string confirmed = link + (link.find('?') == std::string::npos ? "?" : "&") + std::string(token_field);
    // The token is for the link as the guard reads it back ("/x?" comes back "/x").
    std::string scope = confirmed;
    take_token_fields(scope);
    std::string token = issue_page_token(scope);
    confirmed += token;
    begin_template_page(request, get_best_template_file(confirm_template, ""), true);
    std::string body = "<tr><td align=center class=message>Quillstream ne sait pas de quelle page vient cette "
                       "demande.<br>Confirmez-la pour qu'elle soit faite :</td></tr>\n"
                       "<tr><td align=center class=foot><div class=clip>" + readable_link(link) + "</div></td></tr>\n";
    if (!token.empty())
        body += "<tr><td align=center><a href=\"" + html_escape(confirmed) +
                "\" tvid=\"1\" accesskey=\"1\"><span class=num>1</span> Oui, continuer</a></td></tr>\n";
    request.output->put(body);
    finish_template_page(request);
    request.finish_response();
}

}  // namespace

guard_verdict judge_request(page_kind page, referer_source source, bool proven) {
    if (!changes_something(page)) return guard_verdict::go_on;
    // Outside content and other sites never lead to a change, whatever they hold.
    if (source == referer_source::outside) return guard_verdict::refuse;
    if (proven || page == page_kind::changes_on_own_token || source == referer_source::own_page)
        return guard_verdict::go_on;
    return guard_verdict::ask;
}

void guard_state_change(http_request& request, page_kind page, bool first_dispatch) {
    if (!changes_something(page)) return;
    const referer_source source = source_of_referer(request.referer);
    if (first_dispatch && source != referer_source::outside) take_link_token(request);
    bool proven = !request.token_link.empty() ||
                  is_tools_secret(textmap_get(request.headers, tools_secret_header));
    switch (judge_request(page, source, proven)) {
    case guard_verdict::go_on:
        return;
    case guard_verdict::refuse:
        request.send_error_page(false, 403, "Forbidden", "This page cannot be reached from the page you came from.");
    case guard_verdict::ask:
        if (is_subresource(request))
            request.send_error_page(false, 403, "Forbidden", "This page changes something: open it as a page.");
        ask_to_confirm(request);
    }
}

bool holds_token_for_this_link(const http_request& request) {
    return !request.token_link.empty() && request.token_link == local_uri(request);
}

}  // namespace qs

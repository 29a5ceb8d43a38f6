/*
 * Writes the /about page inside the skin's about template: the version, the credits, the request
 * count, the uptime and a table of live connections with their state, age and request line.
 * format_uptime turns the time since start into days and a clock.
 */
#include "pages/about_page.h"

#include "base/stream.h"
#include "pages/template_engine.h"
#include "server/connection_thread.h"
#include "server/http_request.h"
#include "server/server_state.h"
#include "util/skin.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

// Each text is padded to seven characters, so the table's columns line up.
const char* state_text(int state) {
    switch (state) {
    case state_read: return "READ   ";
    case state_write: return "WRITE  ";
    case state_wait: return "WAIT   ";
    default: return "       ";
    }
}

}  // namespace

void format_uptime(datetime start, datetime now, outstream& out) {
    int64_t elapsed = now - start;
    // A start later than now shows as zero.
    if (elapsed < 0) elapsed = 0;
    int64_t days = elapsed / ms_per_day;
    if (days > 0) out.putf("%lldd ", static_cast<long long>(days));
    // Example: 90061000 ms is 1 day plus 3661 s, written "1d 01:01:01".
    int64_t seconds = (elapsed % ms_per_day) / ms_per_second;
    out.putf("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

void format_uptime(datetime start, outstream& out) { format_uptime(start, now_utc(), out); }

void handle_about_request(http_request& request) {
    request.begin_html_page();
    begin_template_page(request, get_best_template_file("about.tpl", ""), true);
    outstream& out = *request.output;
    out.putf("<p>Version: %s</p>", get_program_version().c_str());
    out.put("<p>Credits<br>");
    out.put("Developers: the Quillstream team<br>");
    out.put("Graphics: the Quillstream team</p>");
    out.put("<p>Status Report</p><pre>");
    out.putf("  Requests: %d<br>", program_connections_accepted());
    out.put("  Running time: ");
    format_uptime(server_start_time(), out);
    out.put("\n\n");
    out.put("  Client          Status Lifetime  Request\n");
    out.put("<hr noshade size=1>\n");
    // Copies taken under the table's lock; the writing happens outside it.
    for (const connection_info& client : program_live_connections()) {
        std::string address = client.address.text();
        // Entries that have no peer address are skipped.
        if (address == "0.0.0.0") continue;
        out.putf("  %-15s %s", address.c_str(), state_text(client.state));
        format_uptime(client.start_time, out);
        out.put("  ");
        // Token values are hidden and the line is escaped, so no token or markup from a request
        // reaches the page.
        out.put(html_escape(hide_token_values(client.request_line)));
        out.put("\n");
    }
    out.put("</pre>\n");
    finish_template_page(request);
    request.finish_response();
}

}  // namespace qs

/*
 * Speaks the CD database protocol over plain HTTP/1.0 sockets. Each public request builds a GET
 * line from the command and a hello made of the user and host names. run_request then checks the
 * address policy, connects, sends, receives and converts the body to UTF-8. receive_cddb_response
 * decides when a reply is whole: at the terminator line or, for single-line query replies, at the
 * end of the status line. The parsers then turn the body into sites, matches or an entry. refusal
 * is reset by every request and set only when the policy or the socket refused the connection.
 */
#include "cddb_client.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <vector>

#include "cddb_parsers.h"
#include "base/textmap.h"
#include "net/browser_host.h"
#include "util/outside_fetch.h"
#include "util/outside_text.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

// The "." line that ends a multi-line reply.
constexpr std::string_view reply_terminator = "\r\n.\r\n";
constexpr size_t reply_chunk_size = 4096;

std::string sanitized_name(const char* name) {
    // Characters other than ASCII letters and digits would break the hello's "+"-separated words,
    // so "jean-luc" becomes "jean_luc"; a null or empty name gives "Unknown".
    std::string out = name != nullptr ? name : "";
    for (char& c : out)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c = '_';
    return out.empty() ? "Unknown" : out;
}

std::string hex_id(disc_id id) {
    char text[16];
    // Padded to at least eight lowercase digits: 0x2a gives "0000002a".
    std::snprintf(text, sizeof text, "%08x", id);
    return text;
}

// Single-line query replies (200, 202...) carry no terminator: the reply is
// whole once the status line after the header is, unless it opens a list.
bool is_single_line_reply(std::string_view reply, bool connection_closed) {
    std::string_view body;
    // Until the whole HTTP header has arrived, the status line cannot be found.
    if (!skip_http_header(reply, body)) return false;
    size_t line_end = body.find('\n');
    if (line_end == std::string_view::npos) {
        // A status line with no line end is whole only once the server has closed and at least the
        // three status digits are there.
        if (!connection_closed || body.size() < 3) return false;
        line_end = body.size();
    }
    // For example, "200 rock 1a2b3c4d A / B" is complete, while "211 close matches" still waits
    // for the terminator.
    return !is_cddb_list_status(body.substr(0, line_end));
}

// The value of the first header line of that name, "" when there is none.
std::string header_value(std::string_view head, std::string_view name) {
    // Starts at the first line break, so the status line is never taken as a header.
    for (size_t line = head.find("\r\n"); line != std::string_view::npos; line = head.find("\r\n", line + 2)) {
        std::string_view rest = head.substr(line + 2);
        // The name must be followed directly by ":" and is matched without regard to case.
        if (rest.size() <= name.size() || rest[name.size()] != ':' ||
            !equal_ignoring_case(rest.substr(0, name.size()), name))
            continue;
        // The value runs to the end of its line, with leading blanks dropped.
        rest = rest.substr(name.size() + 1, rest.find("\r\n") - name.size() - 1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        return std::string(rest);
    }
    return "";
}

}  // namespace

bool skip_http_header(std::string_view reply, std::string_view& body) {
    size_t end = reply.find("\r\n\r\n");
    if (end == std::string_view::npos) return false;
    body = reply.substr(end + 4);
    return true;
}

std::string cddb_client::get_cddb_user_name() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The reentrant call writes into this call's own buffer, so concurrent lookups share no
    // storage; a failure, or no entry for the effective user, gives "Unknown".
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return "Unknown";
    return sanitized_name(found->pw_name);
}

std::string cddb_client::get_cddb_host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    // The buffer is zeroed and one byte less than its size is passed, so the name stays
    // null-terminated even when truncated.
    if (::gethostname(name, sizeof name - 1) != 0) return "Unknown";
    return sanitized_name(name);
}

std::string cddb_client::make_hello() {
    return "hello=" + get_cddb_user_name() + "+" + get_cddb_host_name() + "+" + client_name + "+" +
           client_version + "&proto=" + std::to_string(protocol_level);
}

bool cddb_client::receive_cddb_response(cddb_socket& socket, std::string_view terminator, std::string& reply,
                                        size_t chunk_size, int reply_kind) {
    using clock = std::chrono::steady_clock;
    // One deadline covers the whole reply, while each wait for data is further capped by
    // receive_timeout. With the defaults 20000 and 2000, a server trickling bytes is cut off after
    // 20 seconds even though no single wait times out.
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(reply_time_limit);
    // A zero chunk size is raised to 1 so that receive always has room.
    std::vector<char> chunk(std::max<size_t>(chunk_size, 1));
    size_t searched = 0;  // the terminator is not in reply's first bytes up to here
    reply.clear();
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return false;
        if (socket.wait_readable(int(std::min<long long>(left, receive_timeout))) <= 0) return false;
        const long received = socket.receive(chunk.data(), chunk.size());
        if (received < 0) return false;
        // A closed connection ends the reply successfully only for a complete single-line query
        // reply; a list cut off before its terminator fails.
        if (received == 0) return reply_kind == cddb_reply_query && is_single_line_reply(reply, true);
        reply.append(chunk.data(), size_t(received));
        // The limit is checked after each append, so a reply stops at most one chunk past it.
        if (reply.size() > reply_size_limit) return false;
        if (reply_kind == cddb_reply_query && is_single_line_reply(reply, false)) return true;
        const size_t end = reply.find(terminator, searched);
        if (end != std::string::npos) {
            // Drops the terminator and anything received after it.
            reply.resize(end);
            return true;
        }
        // The terminator may arrive split over two receives.
        searched = reply.size() >= terminator.size() ? reply.size() - terminator.size() + 1 : 0;
    }
}

bool cddb_client::run_request(const cddb_site& site, bool listed_site, const std::string& request, int reply_kind,
                              std::string& reply, std::string_view& body) {
    refusal.clear();
    // Only sites taken from a master's list are held to port 80. The master itself and sites on
    // port 80 skip this check, and the socket's connect is still given allowed_hosts.
    if (listed_site && site.port != 80 && !is_allowed_outside_host(site.host, site.port, allowed_hosts)) {
        refusal = "site " + printable_text(authority_text(site.host, site.port)) +
                  " refusé : un site que nomme le serveur maître n'est interrogé que sur le port 80 ; " +
                  allow_outside_host_advice(site.host, site.port);
        return false;
    }
    cddb_socket socket;
    if (!socket.connect(site.host, site.port, connect_timeout, allowed_hosts)) {
        // Empty when the connection failed for a reason other than the policy.
        refusal = socket.refusal();
        return false;
    }
    // Send and receive failures leave refusal empty, so callers log nothing for them.
    if (!socket.send_all(request)) return false;
    if (!receive_cddb_response(socket, reply_terminator, reply, reply_chunk_size, reply_kind)) return false;
    std::string_view raw_body;
    if (!skip_http_header(reply, raw_body)) return false;
    // Titles in the charset the server declares, or in none, become UTF-8.
    const std::string_view head(reply.data(), reply.size() - raw_body.size());
    reply = outside_text_to_utf8(raw_body, header_value(head, "Content-Type"));
    // body views reply's new contents, so it is valid only while the caller's reply lives
    // unchanged.
    body = reply;
    return true;
}

bool cddb_client::fetch_cddb_sites(cddb_site_list& sites, const std::string& host, const std::string& path,
                                   int port) {
    cddb_site master;
    master.host = host;
    master.path = path;
    master.port = port;
    // listed_site is false here, so the port-80 rule does not apply to the master.
    return request_cddb_sites(master, sites);
}

bool cddb_client::request_cddb_sites(const cddb_site& site, cddb_site_list& sites) {
    const std::string request = "GET " + site.path + "?cmd=sites&" + make_hello() + " HTTP/1.0\r\n\r\n";
    std::string reply;
    std::string_view body;
    return run_request(site, false, request, cddb_reply_list, reply, body) && parse_cddb_sites(body, sites);
}

bool cddb_client::query_disc(const cddb_site& site, disc_id id, const table_of_contents& toc,
                             cddb_match_list& matches) {
    // A query needs at least one track plus the final entry, which gives the disc's length.
    if (toc.size() < 2) return false;
    const size_t count = toc.size() - 1;
    std::string offsets;
    for (size_t track = 0; track < count; ++track) {
        if (track > 0) offsets += '+';
        offsets += std::to_string(toc_frames(toc[track]));
    }
    // For two tracks whose frame offsets are 150 and 20000 and whose last entry is 600 seconds,
    // this gives "cddb+query+<id>+2+150+20000+600".
    const std::string request = "GET " + site.path + "?cmd=cddb+query+" + hex_id(id) + "+" +
                                std::to_string(count) + "+" + offsets + "+" +
                                std::to_string(toc_seconds(toc[count])) + "&" + make_hello() + " HTTP/1.0\r\n\r\n";
    std::string reply;
    std::string_view body;
    return run_request(site, true, request, cddb_reply_query, reply, body) && parse_cddb_query(body, matches);
}

bool cddb_client::read_disc_entry(const cddb_site& site, disc_id id, const std::string& category,
                                  cddb_disc& disc) {
    // The category comes from the server's own reply: encoded, it stays one word.
    const std::string request = "GET " + site.path + "?cmd=cddb+read+" + url_encode(category) + "+" + hex_id(id) +
                                "&" + make_hello() + " HTTP/1.0\r\n\r\n";
    std::string reply;
    std::string_view body;
    if (!run_request(site, true, request, cddb_reply_list, reply, body) || !parse_cddb_read(body, disc))
        return false;
    // The id asked for replaces whatever DISCID the entry carried.
    disc.id = id;
    return true;
}

}  // namespace qs

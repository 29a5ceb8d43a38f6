#include "server/host_check.h"

#include <optional>

#include "base/paths.h"
#include "net/browser_host.h"
#include "net/own_host.h"
#include "server/http_request.h"
#include "server/refusal_log.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

// The line that adds a name, when the refused host is one.
std::string line_to_add(const std::string& host) {
    std::optional<authority_parts> parts = split_authority(host);
    if (!parts) return "";
    browser_host read = read_browser_host(parts->host);
    if (read.kind != host_kind::name) return "";
    return "<" + std::string(server_name_key) + ">" + read.name + "</" + server_name_key + ">";
}

void write_host_refusal_line(const std::string& host, int count) {
    std::string times = count > 1 ? " (" + std::to_string(count) + " fois depuis la ligne précédente)" : "";
    std::string line = line_to_add(host);
    std::string advice = line.empty() ? "ce n'est ni un nom ni une adresse de ce PC"
                                      : "pour qu'il réponde à ce nom, ajoutez " + line + " à la section Security de " +
                                            get_full_path(settings_file) + " et relancez Quillstream";
    write_log(log_warning, "Nom d'hôte [%s] refusé%s : %s. Noms acceptés : %s", host.c_str(), times.c_str(),
              advice.c_str(), join_texts(names_answered(true), ", ").c_str());
}

// The name the request gives that is not one of this server's names or
// addresses (with a port or none): its Host header, else an absolute URI's
// host; none when it names this server.
std::optional<std::string> refused_name(const http_request& request) {
    if (!request.host.empty() && !names_this_server(request.host)) return request.host;
    if (!has_url_scheme(request.uri)) return std::nullopt;
    std::string authority = authority_text(request.url.host, request.url.port);
    if (names_this_server(authority)) return std::nullopt;
    return authority;
}

}  // namespace

void check_request_host(http_request& request) {
    const std::optional<std::string> refused = refused_name(request);
    if (!refused) return;
    const std::string host = log_excerpt(*refused);
    static refusal_log refusals(write_host_refusal_line);
    refusals.refused(host);
    // A site that points its own name here reads this page: it names no
    // address of the PC, nor the names the user added.
    std::string line = line_to_add(host);
    std::string message = "This server answers to " + join_texts(names_answered(false), ", ") +
                          ", to the names added in " + settings_file + " and to the PC's addresses (Quillstream " +
                          "shows them when it starts), not to \"" + host + "\".";
    if (!line.empty())
        message += " To open it so, add " + line + " to the Security section of " + std::string(settings_file) +
                   " on the PC and start Quillstream again.";
    request.send_error_page(true, 400, "Bad request", message);
}

std::vector<std::string> read_extra_server_names() {
    return set_extra_server_names(read_setting_list(settings_file, "Security", server_name_key));
}

std::string answered_names_line() {
    return "the server answers to " + join_texts(names_answered(true), ", ") + "; a box that names the PC otherwise gets 400 " +
           "until that name is added to the Security section of " + get_full_path(settings_file) + " (<" +
           server_name_key + ">pc.lan</" + server_name_key + ">)";
}

}  // namespace qs

#pragma once
// "/config": the settings page of the PC's browser. Each "$QS_<section>_<key>"
// of configuration.html shows that setting; the page's form sends the values
// back as QS_<section>_<key> parameters, which are saved; the save answers
// 303 to the page ("/config?saved=<name>"), which says once how the save
// went, so that a reload neither saves again nor repeats it. Only the PC itself may see or change them
// (loopback peer, Host localhost, 127.x.x.x or [::1]), and a save must carry
// the token of a page this server rendered.
#include <string>
#include <vector>

namespace qs {

class http_request;

[[noreturn]] void handle_config_request(http_request& request);

// A new token, remembered as rendered by this server.
std::string issue_config_token();
bool is_config_token_known(const std::string& token);

// The line of configuration.html with its first "$QS_" placeholder replaced
// by the setting's value, HTML-escaped ("&quot;", "&amp;", "&lt;"...).
std::string fill_config_line(const std::string& line);

// Saves every QS_<section>_<key> pair of the form's query into the settings
// file (each value decoded once). A changed value that reaches a command line,
// a playlist or a path is saved only when pages/config_rules.h allows it.
// Answers what the page tells the user, in order.
std::vector<std::string> save_config_values(const std::string& query_uri);

}  // namespace qs

#include "pages/config_page.h"

#include <deque>
#include <fstream>
#include <mutex>
#include <random>

#include "base/errors.h"
#include "base/textmap.h"
#include "pages/template_engine.h"
#include "platform/paths.h"
#include "server/http_request.h"
#include "util/settings.h"
#include "util/skin.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

constexpr const char* blank_lines =
    "&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;<br>";
// Where configuration.html wants the token of the page.
constexpr const char* token_marker = "$QS_TOKEN";
constexpr const char* token_parameter = "token";
// Pages rendered since start whose token still saves (the newest ones).
constexpr size_t remembered_tokens = 32;

std::mutex token_lock;
std::deque<std::string> tokens;

bool is_from_this_pc(const http_request& request) {
    return request.client_address.is_loopback() && request.url.host == "localhost";
}

[[noreturn]] void send_configure_on_pc_page(http_request& request) {
    request.begin_html_page();
    request.begin_template_page(get_best_template_file("blank.tpl", ""), true);
    outstream& out = *request.output;
    out.put(blank_lines);
    out.put("Pour configurer Quillstream, allez sur votre PC<br> et cliquez avec le bouton droit sur "
            "l'icône de<br>Quillstream dans la barre de notification.<br>Choisissez ensuite "
            "Configuration dans le menu.<br>");
    out.put(blank_lines);
    request.finish_template_page();
    request.finish_response();
}

[[noreturn]] void send_config_page(http_request& request) {
    request.begin_html_page();
    std::string file = get_best_template_file("configuration.html", "");
    std::ifstream input(get_full_path(file), std::ios::binary);
    if (!input) throw estream("cannot open " + file);
    std::string token = issue_config_token();
    std::string line;
    while (std::getline(input, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        replace_all(line, token_marker, token);
        request.output->put(fill_config_line(line));
        request.output->put('\n');
    }
    request.finish_response();
}

}  // namespace

std::string issue_config_token() {
    static std::random_device source;
    static const char digits[] = "0123456789abcdef";
    std::string token;
    std::lock_guard guard(token_lock);
    for (int i = 0; i < 8; ++i) {
        unsigned value = source();
        for (int j = 0; j < 4; ++j, value >>= 8) {
            token += digits[(value >> 4) & 15];
            token += digits[value & 15];
        }
    }
    tokens.push_back(token);
    if (tokens.size() > remembered_tokens) tokens.pop_front();
    return token;
}

bool is_config_token_known(const std::string& token) {
    if (token.empty()) return false;
    std::lock_guard guard(token_lock);
    for (const auto& known : tokens)
        if (known == token) return true;
    return false;
}

std::string fill_config_line(const std::string& line) {
    size_t start = line.find("$QS_");
    if (start == std::string::npos) return line;
    size_t name_start = start + 4;
    size_t end = line.find('"', name_start);
    if (end == std::string::npos) end = line.find('<', name_start);
    if (end == std::string::npos) return line;
    std::string name = line.substr(name_start, end - name_start);
    size_t split = name.find('_');
    std::string section = split == std::string::npos ? "" : name.substr(0, split);
    std::string key = split == std::string::npos ? name : name.substr(split + 1);
    // A setting still at its default shows that default, so saving the page
    // unchanged keeps it.
    std::string value = read_setting(settings_file, section, key, default_setting(section, key));
    replace_all(value, "\"", "&quot;");
    std::string result = line;
    replace_all(result, "$QS_" + section + "_" + key, value);
    return result;
}

void save_config_values(const std::string& query_uri) {
    textmap query;
    parse_query_string(query_uri, query);
    for (const auto& [name, raw_value] : query) {
        if (name.rfind("QS_", 0) != 0) continue;
        std::string rest = name.substr(3);
        size_t split = rest.find('_');
        // No section: nothing to write that the file could hold.
        if (split == std::string::npos || split == 0) continue;
        std::string value = raw_value;
        for (char& c : value)
            if (c == '+') c = ' ';
        percent_decode(value);
        write_setting(settings_file, rest.substr(0, split), rest.substr(split + 1), value);
    }
}

void handle_config_request(http_request& request) {
    if (!is_from_this_pc(request)) send_configure_on_pc_page(request);
    if (request.uri.find('?') == std::string::npos) send_config_page(request);
    textmap query;
    parse_query_string(request.uri, query);
    // A page from elsewhere open in the PC's browser has no token of ours.
    if (is_config_token_known(textmap_get(query, token_parameter))) save_config_values(request.uri);
    request.send_redirect("/config");
}

}  // namespace qs

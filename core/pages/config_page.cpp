#include "pages/config_page.h"

#include <pthread.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/paths.h"
#include "base/random_text.h"
#include "base/textmap.h"
#include "net/browser_host.h"
#include "net/local_ports.h"
#include "pages/config_rules.h"
#include "pages/process_slots.h"
#include "pages/template_engine.h"
#include "server/http_request.h"
#include "util/log.h"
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

// The page a save leads to names its outcome, which it shows once: a reload
// of that page neither saves again nor says so again.
constexpr const char* outcome_parameter = "saved";
// Outcomes not shown yet (the newest ones).
constexpr size_t remembered_outcomes = 32;

std::mutex outcome_lock;  // guards outcomes
std::deque<std::pair<std::string, std::vector<std::string>>> outcomes;

// Keeps the messages of a save; the name to show them by.
std::string keep_outcome(std::vector<std::string> messages) {
    std::string name = random_hex_text(16);
    std::lock_guard guard(outcome_lock);
    outcomes.emplace_back(name, std::move(messages));
    if (outcomes.size() > remembered_outcomes) outcomes.pop_front();
    return name;
}

// The messages kept under that name, once; none after that.
std::vector<std::string> take_outcome(const std::string& name) {
    std::lock_guard guard(outcome_lock);
    for (auto it = outcomes.begin(); it != outcomes.end(); ++it) {
        if (it->first != name) continue;
        std::vector<std::string> messages = std::move(it->second);
        outcomes.erase(it);
        return messages;
    }
    return {};
}

// The names a browser on this PC reaches us by: "localhost" as the tray
// writes it, or a loopback address. The peer must be loopback as well: a
// Host header proves nothing, but checking it keeps out pages of other sites
// whose name was made to resolve to 127.0.0.1.
bool is_loopback_host_name(const std::string& host) { return host == "localhost" || is_loopback_address(host); }

bool is_from_this_pc(const http_request& request) {
    return request.client_address.is_loopback() && is_loopback_host_name(request.url.host);
}

[[noreturn]] void send_configure_on_pc_page(http_request& request) {
    request.begin_html_page();
    begin_template_page(request, get_best_template_file("blank.tpl", ""), true);
    outstream& out = *request.output;
    out.put(blank_lines);
    out.put("Pour configurer Quillstream, allez sur votre PC<br> et cliquez avec le bouton droit sur "
            "l'icône de<br>Quillstream dans la barre de notification.<br>Choisissez ensuite "
            "Configuration dans le menu.<br>");
    // A PC without a tray icon (no desktop, or another user's) still has a
    // browser.
    out.put("Ou ouvrez http://127.0.0.1:" + std::to_string(local_http_port()) +
            "/config<br>dans le navigateur du PC.<br>");
    out.put(blank_lines);
    finish_template_page(request);
    request.finish_response();
}

// The page, with the outcome of a save (if any) at the top of its body.
[[noreturn]] void send_config_page(http_request& request, const std::vector<std::string>& messages = {}) {
    request.begin_html_page();
    std::string file = get_best_template_file("configuration.html", "");
    std::ifstream input(get_full_path(file), std::ios::binary);
    if (!input) throw estream("cannot open " + file);
    std::string token = issue_config_token();
    std::string message_lines;
    for (const std::string& message : messages) message_lines += "<p><b>" + html_escape(message) + "</b></p>\n";
    std::string line;
    while (std::getline(input, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        replace_all(line, token_marker, token);
        request.output->put(fill_config_line(line));
        request.output->put('\n');
        if (!message_lines.empty() && line.find("<body") != std::string::npos) {
            request.output->put(message_lines);
            message_lines.clear();
        }
    }
    // A page without a body line still says what happened.
    request.output->put(message_lines);
    request.finish_response();
}

// A setting as the page shows it. One still at its default shows that
// default, so saving the page unchanged keeps it; one changed in the
// settings file only, each value the file holds (Security's keys are lists).
std::string shown_value(const std::string& section, const std::string& key) {
    if (!is_changed_in_file_only(section, key))
        return read_setting(settings_file, section, key, default_setting(section, key));
    const std::vector<std::string> values = read_setting_list(settings_file, section, key);
    return values.empty() ? default_setting(section, key) : join_texts(values, ", ");
}

}  // namespace

// A page rendered through a plug-in's copy of the core (a favourite leading
// to /config) is saved by the program's: the tokens are the program's.
std::string issue_config_token() {
    std::string token = random_hex_text(config_token_bytes);
    qs_config_token_slot& slot = QS_PROGRAM_SLOT(qs_process_config_token_slot);
    slot_lock guard(slot.lock);
    std::memcpy(slot.tokens[slot.next], token.c_str(), token.size() + 1);
    slot.next = (slot.next + 1) % remembered_config_tokens;
    return token;
}

bool is_config_token_known(const std::string& token) {
    if (token.size() != config_token_bytes * 2) return false;
    qs_config_token_slot& slot = QS_PROGRAM_SLOT(qs_process_config_token_slot);
    slot_lock guard(slot.lock);
    for (const auto& known : slot.tokens)
        if (token == known) return true;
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
    std::string value = shown_value(section, key);
    // Every character that HTML reads specially, so the value comes back as it is.
    value = html_escape(value);
    std::string result = line;
    replace_all(result, "$QS_" + section + "_" + key, value);
    return result;
}

std::vector<std::string> save_config_values(const std::string& query_uri) {
    textmap query;
    parse_form_query(query_uri, query);
    std::vector<std::string> refusals;
    bool failed = false;
    int saved = 0;
    for (const auto& [name, value] : query) {
        if (name.rfind("QS_", 0) != 0) continue;
        std::string rest = name.substr(3);
        size_t split = rest.find('_');
        // No section: nothing to write that the file could hold.
        if (split == std::string::npos || split == 0) continue;
        std::string section = rest.substr(0, split), key = rest.substr(split + 1);
        // A value that reaches a command line, a playlist or a path changes
        // only to one the rules allow; the page sends the unchanged values
        // back on every save, and those the settings file holds stay.
        if (value != shown_value(section, key)) {
            if (std::string refusal = why_setting_refused(section, key, value); !refusal.empty()) {
                write_log(log_warning, "/config : valeur refusée pour %s/%s [%s]", log_excerpt(section).c_str(),
                          log_excerpt(key).c_str(), log_excerpt(value).c_str());
                refusals.push_back(refusal);
                continue;
            }
        }
        // Shown only: never written from here; sent back unchanged, it is
        // kept as it is.
        if (is_changed_in_file_only(section, key)) {
            ++saved;
            continue;
        }
        if (write_setting(settings_file, section, key, value)) ++saved;
        else failed = true;
    }
    // Only what was done: a refusal alone is not followed by a word on
    // settings that were never sent.
    std::vector<std::string> messages;
    if (failed)
        messages.push_back("Erreur : la configuration n'a pas pu être enregistrée dans Quillstream.xml "
                           "(fichier protégé ou illisible, ou disque plein ; voir Quillstream.log).");
    messages.insert(messages.end(), refusals.begin(), refusals.end());
    if (failed || (saved == 0 && !refusals.empty())) return messages;
    if (saved == 0) messages.push_back("Rien n'a été enregistré : aucun réglage n'a été envoyé.");
    else messages.push_back(refusals.empty() ? "Configuration enregistrée." : "Les autres réglages ont été enregistrés.");
    return messages;
}

void handle_config_request(http_request& request) {
    if (!is_from_this_pc(request)) send_configure_on_pc_page(request);
    if (request.uri.find('?') == std::string::npos) send_config_page(request);
    textmap query;
    parse_query_string(request.uri, query);
    if (query.count(outcome_parameter) != 0) send_config_page(request, take_outcome(textmap_get(query, outcome_parameter)));
    // A page from elsewhere open in the PC's browser has no token of ours; nor
    // has a page shown before the server restarted.
    if (!is_config_token_known(textmap_get(query, token_parameter)))
        send_config_page(request, {"Rien n'a été enregistré : cette page a expiré (Quillstream a redémarré depuis "
                                   "son affichage). Vérifiez les valeurs et enregistrez de nouveau."});
    request.send_see_other(std::string("/config?") + outcome_parameter + "=" +
                           keep_outcome(save_config_values(request.uri)));
}

}  // namespace qs

#include "power_request.h"

#include <vector>

#include "base/errors.h"
#include "pages/dispatcher.h"
#include "pages/page_tokens.h"
#include "pages/template_engine.h"
#include "server/http_request.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/skin.h"

namespace qs::power {

namespace {

constexpr std::string_view token_field = "token=";

[[noreturn]] void send_confirmation_page(http_request& request) {
    request.begin_html_page();
    render_template_file(request, get_best_template_file("shutdown.tpl", ""));
    request.finish_response();
}

[[noreturn]] void act(http_request& request, power_action action) {
    write_log(log_info, "Action d'alimentation \"%s\" demandée par [%s]", power_action_name(action),
              request.client_address.text().c_str());
    // The box gets a page to show while the PC goes down; a box that went
    // away meanwhile still gets what it asked for.
    try {
        show_page(request, page_play);
    } catch (const ehttp&) {
    } catch (const estream&) {
    }
    // The whole page reaches the box before the PC acts.
    try {
        request.output->end_output();
    } catch (const estream&) {
    }
    start_power_action(action);
    request.finish_response();
}

}  // namespace

std::string token_scope(const std::string& uri, const std::string& argument) {
    std::string scope = uri.substr(0, uri.find('?'));
    if (!argument.empty()) scope += "?" + argument;
    return scope;
}

power_query split_power_query(const std::string& uri) {
    power_query query;
    size_t mark = uri.find('?');
    if (mark == std::string::npos) return query;
    std::vector<std::string> kept;
    size_t start = mark + 1;
    while (true) {
        size_t end = uri.find('&', start);
        std::string field = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (field.compare(0, token_field.size(), token_field) == 0)
            query.token = field.substr(token_field.size());
        else
            kept.push_back(field);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (size_t i = 0; i < kept.size(); ++i) query.argument += (i ? "&" : "") + kept[i];
    return query;
}

std::optional<power_action> requested_action(const std::string& argument, const std::string& confirm_shutdown) {
    if (argument == "hibernate") return power_action::suspend;
    if (argument == "screenoff") return power_action::screen_off;
    if (argument == "confirmed" || confirm_shutdown == "0") return power_action::power_off;
    return std::nullopt;
}

void handle_power_request(http_request& request) {
    std::string confirm = read_setting(settings_file, "Settings", "ConfirmShutdown", "1");
    power_query query = split_power_query(request.uri);
    std::optional<power_action> action = requested_action(query.argument, confirm);
    if (!action) send_confirmation_page(request);
    if (!take_page_token(query.token, token_scope(request.uri, query.argument))) {
        // Not a link of a page of ours for this action: an image on another
        // site, a numbered link, a bookmark, or a token used already. The
        // box is asked again, with links that hold tokens of their own.
        write_log(log_warning, "Action d'alimentation \"%s\" refusée sans jeton valide : [%s]",
                  power_action_name(*action), request.client_address.text().c_str());
        send_confirmation_page(request);
    }
    act(request, *action);
}

}  // namespace qs::power

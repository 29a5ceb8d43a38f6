#include "power_request.h"

#include "base/errors.h"
#include "pages/dispatcher.h"
#include "pages/change_guard.h"
#include "pages/template_engine.h"
#include "server/http_request.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/skin.h"

namespace qs::power {

namespace {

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

std::optional<power_action> requested_action(const std::string& argument, const std::string& confirm_shutdown) {
    if (argument == "hibernate") return power_action::suspend;
    if (argument == "screenoff") return power_action::screen_off;
    if (argument == "confirmed" || confirm_shutdown == "0") return power_action::power_off;
    return std::nullopt;
}

void handle_power_request(http_request& request) {
    std::string confirm = read_setting(settings_file, "Settings", "ConfirmShutdown", "1");
    size_t mark = request.uri.find('?');
    std::string argument = mark == std::string::npos ? "" : request.uri.substr(mark + 1);
    std::optional<power_action> action = requested_action(argument, confirm);
    if (!action) send_confirmation_page(request);
    if (!holds_token_for_this_link(request)) {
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

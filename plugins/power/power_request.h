#pragma once
// /shutdown: "/shutdown" asks for confirmation through the skin's
// shutdown.tpl (unless Settings/ConfirmShutdown is "0"), "?confirmed" powers
// the PC off, "?hibernate" puts it on standby and "?screenoff" switches its
// screen off. An action needs a one-time token that a page of this server
// issued for that very action ("&token=...", pages/page_tokens.h), so that an
// image on another site cannot act: without one the box gets the
// confirmation page. Acting, the box gets the play page, and the connection
// is closed, before the PC acts.
#include <optional>
#include <string>

#include "platform/power.h"

namespace qs {

class http_request;

namespace power {

struct power_query {
    std::string argument;  // the text after the first '?', undecoded, without the token field
    std::string token;
};

power_query split_power_query(const std::string& uri);
// The scope a token of this request must have been issued for: the path and
// the argument ("/shutdown?hibernate").
std::string token_scope(const std::string& uri, const std::string& argument);

// What the argument asks for, with that ConfirmShutdown setting; none when
// the confirmation page is the answer.
std::optional<power_action> requested_action(const std::string& argument, const std::string& confirm_shutdown);

[[noreturn]] void handle_power_request(http_request& request);

}  // namespace power
}  // namespace qs

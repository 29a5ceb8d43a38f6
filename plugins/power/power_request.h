#pragma once
// /shutdown: "/shutdown" asks for confirmation through the skin's
// shutdown.tpl (unless Settings/ConfirmShutdown is "0"), "?confirmed" powers
// the PC off, "?hibernate" puts it on standby and "?screenoff" switches its
// screen off. An action needs a one-time token that a page of this server
// issued for that very action ("&token=...", pages/page_tokens.h), which the
// guard of every change takes out of the URI (pages/change_guard.h), so that
// an image on another site or a numbered link cannot act: without one the
// box gets the confirmation page. Acting, the box gets the play page, and
// the connection is closed, before the PC acts.
#include <optional>
#include <string>

#include "platform/power.h"

namespace qs {

class http_request;

namespace power {

// What the argument asks for, with that ConfirmShutdown setting; none when
// the confirmation page is the answer.
std::optional<power_action> requested_action(const std::string& argument, const std::string& confirm_shutdown);

[[noreturn]] void handle_power_request(http_request& request);

}  // namespace power
}  // namespace qs

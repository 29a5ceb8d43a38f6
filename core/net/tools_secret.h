#pragma once
// The secret with which the program's own modules call its /tools commands
// over loopback HTTP. A page, a box or another site can make a browser ask
// for any URL of this server, but cannot know this secret, so the commands
// meant for plug-ins act only for them.
//
// One per program: it lives in a slot the executable owns and exports
// (qs_process_tools_secret_slot, see net/process_slots.h), made on first use,
// so the program's core and every plug-in's copy agree on it. It travels in
// a request header, never in the URL: the log writes request lines, and the
// secret is never logged nor shown in a page.
#include <string>
#include <string_view>

namespace qs {

// The header that carries it.
constexpr const char* tools_secret_header = "X-Quillstream-Tools";

// The program's secret, made on first use; "" when the system gives no
// randomness (then no request can prove it).
std::string tools_secret();

// Whether the text is the program's secret, compared in constant time.
bool is_tools_secret(std::string_view given);

}  // namespace qs

extern "C" {
// The slot: its lock and the secret. A plain C layout, shared by every module.
struct qs_tools_secret_slot;
}

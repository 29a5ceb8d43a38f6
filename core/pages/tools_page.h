#pragma once
// "/tools/<command>?<argument>": the program's command interface for skin
// pages and for plug-ins, which call it over loopback HTTP.
#include <string>

namespace qs {

class http_request;

// Ends the response, except set_page, which returns (404 by the dispatcher).
void handle_tools_request(http_request& request);

// The sound pages' body parts (between blank.tpl's head and tail).
std::string repair_sound_body(bool second_step, const std::string& optical_output);
std::string toggle_sound_body(bool on_optical_after);

}  // namespace qs

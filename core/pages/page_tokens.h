#pragma once
// One-time tokens for links whose plain GET acts on the PC (power). A page of
// this server writes the marker "$token" where such a link wants one; the
// handler of the link takes the token back, once. An image or a link on a
// page from elsewhere cannot know a token, so it cannot act.
//
// The tokens live in a slot the executable owns and exports
// (qs_process_page_token_slot), found with dlsym like the slideshow's: the
// extras page of the program's core issues a token that the power plug-in's
// copy of the core takes back.
#include <string>

namespace qs {

constexpr const char* page_token_marker = "$token";

// A new token, remembered for the whole process ("" when the system gives no
// randomness). The oldest of the remembered ones is forgotten first.
std::string issue_page_token();

// True, once, for a token that issue_page_token gave and nothing took yet.
bool take_page_token(const std::string& token);

// Replaces each marker of the text by a new token.
void replace_token_marker(std::string& text);

}  // namespace qs

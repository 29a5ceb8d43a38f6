#pragma once
// One-time tokens for links whose plain GET acts: the power links, and the
// link of the page that asks the box to confirm a change
// (pages/change_guard.h). A page of this server writes the marker "$token"
// where such a link wants one; the guard takes the token back, once, and
// only for the link it was issued in: its scope is the link's path and query
// without the token field ("/shutdown?hibernate"), so the token of one
// action never makes another happen. An image or a link on a page from
// elsewhere cannot know a token, so it cannot act.
//
// The tokens live in a slot the executable owns and exports
// (qs_process_page_token_slot), found with dlsym like the slideshow's: the
// extras page of the program's core issues a token that the power plug-in's
// copy of the core takes back.
#include <string>
#include <string_view>

namespace qs {

constexpr const char* page_token_marker = "$token";
// The longest scope a token is issued for: a request's URI.
constexpr size_t max_token_scope = 4095;

// A new token for that scope, remembered for the whole process ("" when the
// system gives no randomness or the scope is too long). The oldest of the
// remembered ones is forgotten first.
std::string issue_page_token(std::string_view scope);

// True, once, for a token that issue_page_token gave for this very scope and
// nothing took yet.
bool take_page_token(const std::string& token, std::string_view scope);

// The scope of the link a marker ends: the link's text from its first '/'
// up to the token field, "&amp;" read as '&', without the field's separator.
// "href=/shutdown?hibernate&amp;token=" gives "/shutdown?hibernate".
std::string link_scope(std::string_view link_before_marker);

// Replaces each marker of the text by a new token for the link it is in (the
// text back to the nearest quote, blank, '<' or '>').
void replace_token_marker(std::string& text);

// Takes the token fields out of the URI's query ("/x?a&token=T" becomes
// "/x?a", "/x?token=T" becomes "/x"); the token when there was exactly one,
// "" otherwise.
std::string take_token_fields(std::string& uri);

// The link without its token field, for a copy that must not hold a live
// token: "/shutdown?hibernate&token=$token" gives "/shutdown?hibernate".
std::string without_token_field(std::string_view link);

}  // namespace qs

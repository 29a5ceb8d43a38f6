#pragma once
#include <bitset>
#include <string>
#include <string_view>

#include "base/textmap.h"

namespace qs {

// The parts of a cracked URL. Strings are decoded except host.
struct url_parts {
    std::string scheme;    // lower case, without "://"
    std::string user;
    std::string password;
    bool has_password = false;
    std::string host;      // as written
    int port = 0;          // 0 when the URL names none
    std::string path;
    std::string params;    // after ';'
    std::string query;     // after '?', '+' read as a blank
    std::string fragment;  // after '#'
};

using char_set = std::bitset<256>;

extern const char_set& url_scheme_chars;
extern const char_set& url_unsafe_chars;
extern const char_set& url_path_unsafe_chars;
extern const char_set& url_param_unsafe_chars;
extern const char_set& url_path_delimiters;
// Bytes a value put into a content tag by substitution ("$HTTP_name") gets
// percent-encoded: '%', both quotes, '<', '>', '$', blanks and control bytes.
// So encoded it stays one attribute value, starts no other attribute or tag
// and no marker ("$HTTP_", "$skin") a plug-in would replace; an ordinary
// value ("C:/Films/", "2") is left as it is.
extern const char_set& tag_value_unsafe_chars;

// The query field of a one-use token that a page of this server writes into
// a link or a form (pages/page_tokens.h, the settings page's form).
constexpr std::string_view token_field = "token=";
// The text (a request line, a Referer) with the value of each token field
// of it hidden ("token=..."): for the log and for pages that show requests,
// where a token could be read and used.
std::string hide_token_values(std::string_view text);

bool has_url_scheme(std::string_view text);
std::string url_encode_set(std::string_view text, const char_set& set);
// Every byte but letters, digits, "-._~" and those of also_kept: the bytes to
// encode where only the unreserved ones may stay as they are.
char_set all_but_unreserved(std::string_view also_kept);
// The encoder for everything that goes into a link or a VLC command.
std::string url_encode(std::string_view text);
// Encodes every byte but letters, digits and "-._~": a value of its own inside
// an address made for another site (a query value, a path segment).
std::string url_encode_component(std::string_view text);
int default_port(std::string_view scheme);
void clear_url_parts(url_parts& parts);
void parse_url(std::string_view text, url_parts& parts);
void parse_url_path(std::string_view text, url_parts& parts);
void url_decode_range(const char* begin, const char* end, bool plus_as_blank, std::string& out);
std::string build_url(const url_parts& parts);
// Decodes %XX escapes in place; a decoded byte is never decoded again.
void percent_decode(std::string& text);
// Adds the name/value pairs of the URI's query to the map (textmap_put rule).
// The caller chooses whether names compare with or without case.
void parse_query_string(std::string_view uri, textmap& map);
void parse_query_string(std::string_view uri, exact_textmap& map);
// The same for what an HTML form sends: '+' is a blank, then each value is
// percent-decoded once ("100%2541%2B1+2" is "100%41+1 2"), and an emptied
// field stays, with the value "".
void parse_form_query(std::string_view uri, textmap& map);

}  // namespace qs

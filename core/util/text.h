#pragma once
// Small text routines shared by the server, the pages and the plug-ins: HTML
// escaping, HTTP dates, search and replace, content-tag attributes, path
// slashes and segments, durations and disc labels. Byte-oriented; case
// conversion touches ASCII letters only.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "base/textmap.h"

namespace qs {

// Attributes of a content tag: names match in any case, values are exact, a
// missing attribute reads as "" (textmap_get).
using tag_attributes = textmap;

// Last character, 0 for an empty text.
char last_char(std::string_view text);
// Removes the last character; an empty text stays empty.
void drop_last_char(std::string& text);

// Appends a code point (below 0x110000) as its UTF-8 bytes.
void append_utf8(std::string& out, uint32_t code);

// Replaces '"', '&', '<', '>' and the UTF-8 no-break space (C2 A0) by their
// entities; the copy ends at the first NUL.
std::string html_escape(std::string_view text);

// Length of the well-formed UTF-8 sequence that starts at text[pos] (no
// overlong form, no surrogate, nothing above U+10FFFF); 0 when there is none.
size_t utf8_sequence_length(std::string_view text, size_t pos);
// The text as a person can read it, in UTF-8: how every name that came from
// outside (a file name, which may hold any byte, a name VLC reports, a
// favourite's title) is shown. UTF-8 stays; a byte that is not part of a
// UTF-8 sequence is read as Windows-1252, as utf8_or_windows_1252 reads it
// ("caf\xE9" shows as café); each control character, and each byte that
// code page leaves undefined, is written \xHH ("a\nb" shows as a\x0Ab).
std::string printable_text(std::string_view text);
// The text in UTF-8: its UTF-8 characters stay, and each byte that is not part
// of one is read as Windows-1252, the 8-bit code page of files written on
// Windows ("Caf\xE9" gives "Café"). Nothing is lost: the five bytes that code
// page leaves undefined become the control characters of the same number.
std::string utf8_or_windows_1252(std::string_view text);

// "Sun, 06 Nov 1994 08:49:37 GMT" of a UTC date-time; -1 means now.
std::string format_http_date(datetime value);
// Two decimal digits of a value from 0 to 99 ("07").
void append_two_digits(std::string& out, int value);
// "hh:mm:ss".
void append_clock_time(std::string& out, int hours, int minutes, int seconds);
// Reads the RFC 1123 and RFC 850 forms (day before month); -1 when the text is
// not such a date.
datetime decode_http_date(std::string_view text);

// Replaces every occurrence, left to right; the inserted text is never
// searched again. An empty text to find changes nothing.
void replace_all(std::string& text, std::string_view find, std::string_view replacement);
struct text_replacement {
    std::string_view find;
    std::string_view replacement;
};
// replace_all of each pair in turn, over the whole text.
void replace_in_order(std::string& text, std::initializer_list<text_replacement> replacements);
// Joins the lines of an outside page before it is cut by markers: every
// CR LF, then every LF, removed, and "> <" made "><".
void join_page_lines(std::string& page);

// The parts, in their order, with `between` between each two.
std::string join_texts(const std::vector<std::string>& parts, std::string_view between);

// Removes the leading characters that occur in `characters`.
void trim_leading(std::string& text, std::string_view characters);

// Reads the name=value pairs after the first occurrence of the marker into
// the map (values in double or single quotes, or up to a blank or tab; an
// empty value removes the name).
void parse_tag_attributes(std::string_view text, std::string_view marker, tag_attributes& map);
// The same with the marker "<content".
void parse_content_attributes(std::string_view tag, tag_attributes& map);

// The program's version, major.minor.build ("0.8.0").
std::string get_program_version();

// Text after the first start marker up to the first end marker after it; ""
// when either is missing.
std::string text_between(std::string_view text, std::string_view start, std::string_view end);

// Removes every trailing '/' and '\'.
void strip_trailing_slashes(std::string& text);
// Puts '/' in front of a non-empty text that does not begin with it.
void ensure_leading_slash(std::string& text);
// The path's segments: empty and "." segments skipped, ".." drops the last
// one (never above the root).
void split_url_path(std::string_view path, std::vector<std::string>& segments);

// H:MM:SS; a negative count reads as 0.
std::string format_duration(int seconds);
// Display title of a disc's volume label: "STAR_WARS_2" gives "Star Wars 2";
// a label without '_' or blank stays as it is.
std::string prettify_label(std::string_view label);

}  // namespace qs

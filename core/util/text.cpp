// Minimal bodies so callers link; the full helpers replace them shortly.
#include "util/text.h"

namespace qs {
char last_char(std::string_view text) { return text.empty() ? 0 : text.back(); }
void drop_last_char(std::string& text) { if (!text.empty()) text.pop_back(); }
std::string html_escape(std::string_view text) { return std::string(text); }
std::string format_http_date(datetime) { return {}; }
datetime decode_http_date(std::string_view) { return invalid_datetime; }
void replace_all(std::string&, std::string_view, std::string_view) {}
void trim_leading(std::string&, std::string_view) {}
void parse_tag_attributes(std::string_view, std::string_view, tag_attributes&) {}
void parse_content_attributes(std::string_view, tag_attributes&) {}
std::string get_program_version() { return QS_VERSION; }
std::string text_between(std::string_view, std::string_view, std::string_view) { return {}; }
void strip_trailing_slashes(std::string&) {}
void ensure_leading_slash(std::string&) {}
void split_url_path(std::string_view, std::vector<std::string>& segments) { segments.clear(); }
std::string format_duration(int) { return {}; }
std::string prettify_label(std::string_view label) { return std::string(label); }
}  // namespace qs

#pragma once
// The template language of skins and plug-in folders, rendered into a
// request's output (the caller has begun the response):
//   <content Type=X ...>  replaced by what the plug-in listing type X renders;
//                         "$HTTP_name" inside it becomes the query parameter,
//                         with '%', quotes, '<', '>', '$', blanks and control
//                         bytes percent-encoded (tag_value_unsafe_chars, url.h)
//                         so that it stays one attribute value whatever it
//                         holds: a plug-in percent-decodes such an attribute
//                         once (SetPath's Path)
//   $skin                 outside content tags: "/" + the skin folder
//                         ("$skin/images" gives "/skins/<name>/images")
//   $token                outside content tags: a new one-time page token
//                         (pages/page_tokens.h), for links whose GET acts
//   <include file>        the line is replaced by that file (relative to the
//                         including file's folder)
//   <background media=... force=... wait=...>  starts background media; the
//                         line is written too
#include <istream>
#include <string>

namespace qs {

class http_request;

// Renders the whole file; includes resolve against its own folder.
void render_template_file(http_request& request, const std::string& path);

// A page template, rendered piecewise so that the page handler writes its own
// HTML where a content tag stood; its state is kept in the request
// (template_file, template_path, template_dir, pending_text).
//
// Opens the page template (closing an open one); with stop_at_content,
// renders up to its first content tag and returns that tag's text.
std::string begin_template_page(http_request& request, const std::string& path, bool stop_at_content);
// Renders the page template up to and including its next content tag and
// returns the tag's text ("" at the end of the file).
std::string render_to_content_tag(http_request& request);
// Renders the rest of the page template without content tags; closes it.
void finish_template_page(http_request& request);

// One line outside content tags: "$skin", "$token", "<include", "<background".
void process_template_line(http_request& request, const std::string& line, const std::string& folder);
// Writes the text before the line's first content tag and the tag's
// rendering (reading further lines of `input` while the tag is open); the
// text after it goes to pending_text. False when the line has no tag.
bool expand_content_tag(http_request& request, const std::string& line, std::istream& input,
                        std::string* tag_text = nullptr);

// Nested includes allowed below a rendered file; deeper ones end the request
// like a template that cannot be opened.
constexpr int max_include_depth = 16;

// What a "<background" line calls: play_background_media unless a test
// records the calls instead.
using background_media_player = bool (*)(const std::string& path, bool force, bool wait);
extern background_media_player play_template_background;

}  // namespace qs

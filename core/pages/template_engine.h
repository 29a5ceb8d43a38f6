#pragma once
// The template language of skins and plug-in folders, rendered by members of
// http_request (render_template_file, begin_template_page,
// render_to_content_tag, finish_template_page; see http_request.h):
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
#include <string>

namespace qs {

// Nested includes allowed below a rendered file; deeper ones end the request
// like a template that cannot be opened.
constexpr int max_include_depth = 16;

// What a "<background" line calls: play_background_media unless a test
// records the calls instead.
using background_media_player = bool (*)(const std::string& path, bool force, bool wait);
extern background_media_player play_template_background;

}  // namespace qs

#pragma once
// Outside HTML shown inside our own pages (the web relay, lyrics, weather, TV
// listings) runs with this server's origin, where a picture, a frame or a
// refresh could call /quit, /tools or /shutdown. It is filtered by an
// allow-list: the elements and attributes that a page of text, links, tables
// and pictures needs are written again from their parts, and everything else
// goes (scripts, styles, frames, objects, embeds, forms, meta, base, links to
// style sheets, comments and declarations, event handlers, style, srcset...).
// The text of scripts, styles, titles, frames and text areas goes with them.
//
// A link (a href) or a picture (img src) keeps only an http(s) address of
// another site, or a relative one as the page's rules allow:
// - with a base address (the relay), a relative address is resolved against
//   it: a link then goes through the relay (link prefix + address), a
//   picture to the site itself;
// - without one, only a path under a picture folder of the page's own
//   plug-in stays (the folders the weather and TV rewriting puts in);
// - an address that names this machine, localhost or a private network, or
//   that a browser could read otherwise than the filter (a backslash, an
//   encoded or non-ASCII host), is dropped.
// Text between tags passes as it is, each '<' that opens no tag written
// "&lt;", so no tag reaches the browser that the filter did not write.
//
// The filter reads the page as it arrives: a tag cut by the end of one piece
// is finished with the next, and no byte is read twice but those of a tag
// or a marker cut that way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/web_address.h"

namespace qs {

struct outside_page_rules {
    // The page's own address: relative addresses resolve against it.
    std::string base_url;
    // What a resolved link is put after ("/proxy?"): the link goes through
    // this server's relay.
    std::string link_prefix;
    // Paths of this server that pictures may name ("/plugins/meteo/im_meteo/").
    std::vector<std::string> picture_folders;
};

class outside_html_filter {
public:
    explicit outside_html_filter(outside_page_rules rules = {});

    // The page's address, once known (after redirects).
    void set_base_url(const std::string& url);

    // Appends the filtered text of the next piece of the page to out.
    void feed(std::string_view piece, std::string& out);
    std::string feed(std::string_view piece);
    // The end of the page: an unfinished tag is dropped.
    std::string finish();

private:
    enum class mode {
        text,
        markup,        // after '<': a tag, a comment or a declaration being read
        comment,       // up to "-->" or "--!>"
        bogus,         // <!...>, <?...>, </...>: up to '>'
        dropped_text,  // script, style...: up to its end tag, dropped
        kept_text,     // xmp, plaintext: up to its end tag, written as text
    };
    enum class tag_state {
        name,
        before_attribute,
        attribute_name,
        after_attribute_name,
        before_value,
        value_double,
        value_single,
        value_bare,
    };
    // Offsets from the tag's '<'.
    struct attribute_span {
        uint32_t name_begin = 0, name_end = 0;
        uint32_t value_begin = 0, value_end = 0;
        bool has_value = false;
    };

    // Each reads from buffer[at] and returns where the next byte to read is,
    // or npos when the buffer ends before the construct does.
    size_t read_text(std::string_view buffer, size_t at, std::string& out);
    size_t read_markup(std::string_view buffer, size_t at, bool at_end, std::string& out);
    size_t scan_tag(std::string_view tag, size_t from);
    size_t read_comment(std::string_view buffer, size_t at);
    size_t read_raw_text(std::string_view buffer, size_t at, bool at_end, std::string& out);
    void process(std::string_view buffer, bool at_end, std::string& out, size_t& kept_from);

    void start_tag(bool end_tag, size_t name_from);
    void write_tag(std::string_view tag, std::string& out);
    void write_attributes(std::string_view tag, std::string_view element, std::string& out);
    void skip_overlong_tag(std::string_view piece, std::string& out);
    void enter_raw_text(std::string_view element);
    // Whether a link's or picture's address stays, and in what form.
    bool keep_address(std::string_view value, bool link, std::string& address);

    outside_page_rules rules_;
    web_base base_;
    // Reused for every address (no allocation per link).
    std::string decoded_, url_, host_, address_;
    mode mode_ = mode::text;
    // What a piece left unread: the start of a tag, a marker cut in two.
    std::string carry_;

    // The tag being read (in carry_ or in the piece, from its '<').
    tag_state tag_state_ = tag_state::name;
    bool end_tag_ = false;
    bool self_closing_ = false;
    size_t scanned_ = 0;  // how far the tag was read
    uint32_t name_begin_ = 0, name_end_ = 0;
    std::vector<attribute_span> attributes_;
    // A tag too long to keep: read to its end and dropped.
    bool overlong_ = false;
    std::string overlong_name_;

    // Raw text: the element whose end tag ends it.
    std::string raw_element_;
};

// The whole page at once.
std::string filter_outside_html(std::string_view html, const outside_page_rules& rules = {});

}  // namespace qs

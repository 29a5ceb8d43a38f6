#pragma once
// Outside HTML shown inside our own pages (weather, TV listings, lyrics, the
// web relay) runs with this server's origin, where a script could call /quit,
// /tools or /config. The filter removes script elements, event attributes
// (on...), srcdoc documents and attributes whose value holds a javascript:
// address, and drops comments and <! > / <? > declarations.
//
// Everything else passes unchanged, except that every '<' that does not open
// a tag the filter read whole is written "&lt;", and a tag that lost an
// attribute (or holds a '<') is written again from its parts. So whatever the
// browser's parsing state, no tag reaches it that the filter did not check.
//
// The filter reads the page as it arrives: a tag cut by the end of one piece
// is finished with the next.
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class script_filter {
public:
    // The filtered text of the next piece of the page.
    std::string feed(std::string_view piece);
    // The end of the page: an unfinished tag is dropped.
    std::string finish();

private:
    enum class state {
        text,
        tag_open,          // after '<'
        end_tag_open,      // after "</"
        tag_name,
        before_attribute,
        attribute_name,
        after_attribute_name,
        before_value,
        value_double,
        value_single,
        value_bare,
        declaration_open,  // after "<!": a comment or a declaration
        comment,
        bogus_comment,     // <!...> and <?...>: up to '>'
        raw_text,          // inside script, style, textarea...: up to its end tag
    };
    struct attribute {
        std::string name;
        std::string value;
        bool has_value = false;
    };

    void step(char c, std::string& out);
    // A tag whose name begins with these letters: "<name" or "</name" so far.
    void begin_tag(bool end_tag, std::string_view name);
    // After a tag or attribute name: a blank, or the '/' of "<br/>".
    void leave_name(char c);
    void end_tag_text(std::string& out);
    void raw_text_step(char c, std::string& out);
    void flush_end_tag_candidate(std::string& out);

    state state_ = state::text;
    // The tag being read.
    std::string raw_;
    std::string name_;
    std::vector<attribute> attributes_;
    bool end_tag_ = false;
    bool self_closing_ = false;
    bool too_long_ = false;
    // After "<!": the characters read so far; in a comment: its last characters.
    std::string window_;
    // Raw text: the element whose end tag ends it, whether its text is kept
    // (escaped) or dropped (script), and a possible end tag being read.
    std::string raw_element_;
    bool keep_raw_text_ = false;
    std::string end_candidate_;
};

// The whole page at once.
std::string remove_scripts(std::string_view html);

}  // namespace qs

/*
 * Unit tests for the free text helpers in util/text.h: HTML escaping, showing outside bytes
 * readably, HTTP date formatting and parsing, substring replacement, reading attribute pairs out
 * of template tags, and small path, trimming, duration and label routines. Nearly every test is a
 * table of inputs and expected outputs run in a loop. Each failure message carries the input, so a
 * failing row names itself. The helpers keep no shared state, so the tests need no set-up and run
 * in any order.
 */
#include <gtest/gtest.h>

#include "util/text.h"

namespace qs {
namespace {

TEST(HtmlEscape, ReplacesMarkupCharactersAndUtf8NoBreakSpace) {
    struct row { std::string in, out; };
    const row rows[] = {
        {"<a&b>", "&lt;a&amp;b&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"", ""},
        {"a\xC2\xA0" "b", "a&nbsp;b"},
        // 0xA0 inside "à" (C3 A0) is part of the letter, not a blank.
        {"\xC3\xA0 la", "\xC3\xA0 la"},
        {"\xA0", "\xA0"},
        {"\xC2", "\xC2"},
        {std::string("ab\0<cd", 6), "ab"},
    };
    for (const row& r : rows) EXPECT_EQ(html_escape(r.in), r.out) << r.in;
}

// How a name from outside is shown: UTF-8 as it is, other bytes as
// Windows-1252, control characters and the bytes that code page leaves
// undefined as \xHH.
TEST(PrintableText, ShowsEveryByteOfANameReadably) {
    struct row { std::string in, out; };
    const row rows[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80 \x92 \xFF", "\xE2\x82\xAC \xE2\x80\x99 \xC3\xBF"},
        {"a\nb\tc\x7F", "a\\x0Ab\\x09c\\x7F"},
        {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8D\\x8F\\x90\\x9D"},
        {"cut \xE2\x82", "cut \xC3\xA2\xE2\x80\x9A"},
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const row& r : rows) EXPECT_EQ(printable_text(r.in), r.out) << r.in;
}

TEST(HttpDate, FormatsUtcWithEnglishNames) {
    EXPECT_EQ(format_http_date(make_date(2000, 1, 1)), "Sat, 01 Jan 2000 00:00:00 GMT");
    EXPECT_EQ(format_http_date(make_date(1994, 11, 6) + make_time(8, 49, 37)),
              "Sun, 06 Nov 1994 08:49:37 GMT");
    // -1 is now: some well-formed date of this century.
    std::string now = format_http_date(-1);
    // 29 is the fixed length of this form, e.g. "Sun, 06 Nov 1994 08:49:37 GMT".
    EXPECT_EQ(now.size(), 29u);
    EXPECT_NE(decode_http_date(now), invalid_datetime);
}

TEST(HttpDate, DecodesRfc1123AndRfc850AndRefusesTheRest) {
    const datetime sunday = make_date(1994, 11, 6) + make_time(8, 49, 37);
    struct row { const char* text; datetime value; };
    // Weekday and time are optional, and a full month name is accepted. Two-digit years below 50
    // go to the 2000s, others to the 1900s. Hour 25 rolls into the next day, but a day or year out
    // of range is refused.
    const row rows[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", sunday},
        {"Sunday, 06-Nov-94 08:49:37 GMT", sunday},
        {"06 Nov 1994", make_date(1994, 11, 6)},
        {"6 Nov 05 1:2:3", make_date(2005, 11, 6) + make_time(1, 2, 3)},
        {"Sun, 06 November 1994 08:49:37 GMT", sunday},
        {"01 Jan 49", make_date(2049, 1, 1)},
        {"01 Jan 50", make_date(1950, 1, 1)},
        {"01 Jan 2000 25:00:00", make_date(2000, 1, 2) + make_time(1, 0, 0)},
        // Month names compare with case; the asctime form puts the month first.
        {"Sun, 06 nov 1994 08:49:37 GMT", invalid_datetime},
        {"Sun Nov  6 08:49:37 1994", invalid_datetime},
        {"", invalid_datetime},
        {"Sun, Nov", invalid_datetime},
        {"06 Nov", invalid_datetime},
        // Dates that do not exist are refused, whatever time follows.
        {"31 Jun 2001 10:00:00", invalid_datetime},
        {"00 Jan 2001 10:00:00", invalid_datetime},
        {"01 Jan 10000", invalid_datetime},
        {"99999999999999999999 Jan 2001", invalid_datetime},
    };
    for (const row& r : rows) EXPECT_EQ(decode_http_date(r.text), r.value) << r.text;
}

TEST(ReplaceAll, NeverSearchesTheInsertedText) {
    struct row { const char *text, *find, *replacement, *out; };
    // Search resumes after each inserted text, so "a" to "aa" doubles "aaa" without looping. "aa"
    // to "a" replaces the first pair and leaves the lone third "a". An empty find string changes
    // nothing.
    const row rows[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaa", "aa", "a", "aa"},
        {"$A$ and $A$", "$A$", "x", "x and x"},
        {"abc", "", "x", "abc"},
        {"abc", "z", "x", "abc"},
        {"abab", "ab", "", ""},
    };
    for (const row& r : rows) {
        std::string text = r.text;
        replace_all(text, r.find, r.replacement);
        EXPECT_EQ(text, r.out) << r.text << " / " << r.find;
    }
}

TEST(ContentAttributes, ReadsTheTagSyntaxTemplatesRelyOn) {
    struct row { const char* tag; std::vector<std::pair<std::string, std::string>> expected; };
    // Values may be unquoted, or quoted with ' or "; pairs are split by blanks or tabs, and a
    // trailing "/" before ">" is not part of the last value.
    const row rows[] = {
        {"<content Type='Status' StatusText='x y' Dir=2>",
         {{"Type", "Status"}, {"StatusText", "x y"}, {"Dir", "2"}}},
        {"<content Type=Clock>", {{"Type", "Clock"}}},
        {"<content Type=Clock/>", {{"Type", "Clock"}}},
        {"<content Type='DirList' Files='1' />", {{"Type", "DirList"}, {"Files", "1"}}},
        {"<content\tType=\"a 'b'\"\tX=1 >", {{"Type", "a 'b'"}, {"X", "1"}}},
        // The blank before '=' belongs to the name, and the value ends at the blank after it.
        {"<content Type = 'Status'>", {}},
        {"<div Type=x>", {}},
        // An unquoted value with a '/' and no blank after it is cut at its '/'.
        {"<content FolderUrl=/list?path=>", {}},
        {"<content FolderUrl='/list?path=' X=1>", {{"FolderUrl", "/list?path="}, {"X", "1"}}},
        {"<content Url='/a/b>", {}},
        // No closing quote, no '/', no '>': the pair is dropped.
        {"<content Url='abc", {}},
        // A later pair wins; an empty value removes the name.
        {"<content A=1 A=2 B=1 B=''>", {{"A", "2"}}},
        // Nothing is decoded.
        {"<content T='&amp;%20$QS_X'>", {{"T", "&amp;%20$QS_X"}}},
        // Only the first marker counts; what follows is read as pairs.
        {"x <content A=1 <content B=2>", {{"A", "1"}, {"<content B", "2"}}},
    };
    for (const row& r : rows) {
        // A fresh map per row, since the parser adds to whatever the map holds.
        tag_attributes map;
        parse_content_attributes(r.tag, map);
        tag_attributes expected(r.expected.begin(), r.expected.end());
        EXPECT_EQ(map, expected) << r.tag;
    }
}

TEST(ContentAttributes, NamesMatchInAnyCaseValuesStayExact) {
    tag_attributes map;
    // textmap_get matches names in any case and gives an empty text for a missing name.
    parse_content_attributes("<content Dir='Up' Type=X>", map);
    EXPECT_EQ(textmap_get(map, "DIr"), "Up");
    EXPECT_EQ(textmap_get(map, "type"), "X");
    EXPECT_EQ(textmap_get(map, "Missing"), "");
    tag_attributes other;
    // Here the marker is passed in; without a closing '>' nothing is read.
    parse_tag_attributes("<tag a=1", "<tag", other);
    EXPECT_TRUE(other.empty());  // no end at all
    parse_tag_attributes("<tag a=1>", "<tag", other);
    EXPECT_EQ(textmap_get(other, "A"), "1");
}

TEST(TextHelpers, SmallPathAndTextRoutines) {
    // Gives the text between the first start marker and the end marker after it; an end marker
    // before the start is skipped, and a missing marker gives an empty text.
    EXPECT_EQ(text_between("<b>1</b>", "<b>", "</b>"), "1");
    EXPECT_EQ(text_between("<b>1</b><b>2</b>", "<b>", "</b>"), "1");
    EXPECT_EQ(text_between("x</b><b>1</b>", "<b>", "</b>"), "1");
    EXPECT_EQ(text_between("<b>1", "<b>", "</b>"), "");
    EXPECT_EQ(text_between("1</b>", "<b>", "</b>"), "");

    struct slash_row { const char *in, *stripped, *led; };
    // strip_trailing_slashes removes both '/' and '\'. ensure_leading_slash adds '/' only to a
    // non-empty text that lacks one, so "" stays empty.
    const slash_row rows[] = {
        {"/a/b/\\/", "/a/b", "/a/b/\\/"}, {"/", "", "/"}, {"", "", ""},
        {"a", "a", "/a"},                 {"a\\", "a", "/a\\"},
    };
    for (const slash_row& r : rows) {
        std::string s = r.in, l = r.in;
        strip_trailing_slashes(s);
        ensure_leading_slash(l);
        EXPECT_EQ(s, r.stripped) << r.in;
        EXPECT_EQ(l, r.led) << r.in;
    }

    std::string t = "  \t x ";
    // Drops leading characters from the given set only; a text made of them all becomes empty.
    trim_leading(t, " \t");
    EXPECT_EQ(t, "x ");
    t = " \t";
    trim_leading(t, " \t");
    EXPECT_EQ(t, "");

    // On an empty text last_char gives '\0', and drop_last_char leaves it unchanged.
    EXPECT_EQ(last_char(""), '\0');
    EXPECT_EQ(last_char("ab"), 'b');
    std::string d = "ab";
    drop_last_char(d);
    EXPECT_EQ(d, "a");
    d.clear();
    drop_last_char(d);
    EXPECT_EQ(d, "");

    EXPECT_EQ(get_program_version(), "0.8.0");
}

TEST(SplitUrlPath, DropsEmptyAndDotSegmentsAndNeverClimbsAboveTheRoot) {
    using list = std::vector<std::string>;
    struct row { const char* path; list segments; };
    // ".." removes the previous segment and does nothing at the root. Encoded dots are not
    // decoded, so "%2e%2e" stays an ordinary segment, as does "...".
    const row rows[] = {
        {"/a/./b/../c//d", {"a", "c", "d"}},
        {"/../x", {"x"}},
        {"", {}},
        {"/", {}},
        {"a/b/", {"a", "b"}},
        {"/a/../../..", {}},
        {"/%2e%2e/x", {"%2e%2e", "x"}},
        {"/...", {"..."}},
    };
    for (const row& r : rows) {
        // Starts non-empty to show the output is cleared, not appended to.
        list segments = {"stale"};
        split_url_path(r.path, segments);
        EXPECT_EQ(segments, r.segments) << r.path;
    }
}

TEST(FormatDuration, HoursUnpaddedMinutesAndSecondsTwoDigits) {
    struct row { int seconds; const char* text; };
    // 3725 is 1 h 2 min 5 s, giving "1:02:05". Hours are not capped, so 360000 gives 100. A
    // negative count shows as zero.
    const row rows[] = {{0, "0:00:00"},   {59, "0:00:59"},   {3725, "1:02:05"},
                        {36000, "10:00:00"}, {360000, "100:00:00"}, {-5, "0:00:00"}};
    for (const row& r : rows) EXPECT_EQ(format_duration(r.seconds), r.text) << r.seconds;
}

TEST(PrettifyLabel, TitleCasesLabelsWithBlanksOrUnderscores) {
    struct row { const char *label, *title; };
    // An all-caps label with no blank or underscore is kept. Otherwise underscores become blanks
    // and each word is title-cased. As the rows show, the word after a double underscore stays
    // lower case, and so does a letter after a leading underscore.
    const row rows[] = {
        {"MYDISC", "MYDISC"},   {"STAR_WARS_2", "Star Wars 2"}, {"MY__DISC", "My  disc"},
        {"the matrix", "The Matrix"}, {"", ""},               {"_A", " a"},
        // Case changes touch ASCII letters only.
        {"\xC3\x89T\xC3\x89_2", "\xC3\x89t\xC3\x89 2"},
    };
    for (const row& r : rows) EXPECT_EQ(prettify_label(r.label), r.title) << r.label;
}

}  // namespace
}  // namespace qs

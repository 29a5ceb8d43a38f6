/*
 * Unit tests for util/url.h: percent-encoding with several unsafe sets, percent decoding, parsing
 * queries and forms into maps, splitting a URL into url_parts and building one back, hiding token
 * values in request text, and scheme and default-port checks. Most tests loop over a table with
 * the input in the failure message. parse_url fills url_parts with decoded fields and build_url
 * re-encodes them, so one test feeds the first into the second. textmap matches names in any case,
 * exact_textmap with case.
 */
#include <gtest/gtest.h>

#include "util/url.h"

namespace qs {
namespace {

TEST(UrlEncode, EscapesPathUnsafeBytesInUpperCaseHex) {
    struct row { std::string in, out; };
    // Each byte is escaped on its own as '%' and two upper-case hex digits, whether or not it is
    // part of UTF-8. '/', '=', '~', '!', '*', '(', ')', ',', '_' and '-' pass as they are.
    const row rows[] = {
        {"C:/Films/\xC9t\xE9 1.avi", "C%3A/Films/%C9t%E9%201.avi"},
        {"C:/Films/\xC3\x89t\xC3\xA9 1.avi", "C%3A/Films/%C3%89t%C3%A9%201.avi"},
        {"&+%#", "%26%2B%25%23"},
        {"/a=b~!*(),_-", "/a=b~!*(),_-"},
        {"@?;<>'\\\"", "%40%3F%3B%3C%3E%27%5C%22"},
        {std::string("\x00\x1F\x7F", 3), "%00%1F%7F"},
        {"", ""},
    };
    for (const row& r : rows) EXPECT_EQ(url_encode(r.in), r.out) << r.in;
    // The parameter set escapes '/' but leaves '&'.
    EXPECT_EQ(url_encode_set("a/b&c", url_param_unsafe_chars), "a%2Fb&c");
    EXPECT_EQ(url_encode_set("a/b&c", url_unsafe_chars), "a%2Fb&c");
}

// A value put into another site's address must stay one value there.
TEST(UrlEncode, ComponentKeepsOnlyUnreservedBytes) {
    // Only letters, digits and "-._~" survive; '/', '&', '=', '?', '#', '%', '+', blanks, line
    // breaks and NUL are all escaped.
    EXPECT_EQ(url_encode_component("AC/DC & Co=1?#%+ \xC3\xA9-._~"),
              "AC%2FDC%20%26%20Co%3D1%3F%23%25%2B%20%C3%A9-._~");
    EXPECT_EQ(url_encode_component(std::string("a\r\nb\0", 5)), "a%0D%0Ab%00");
}

TEST(PercentDecode, DecodesOnceAndKeepsIncompleteEscapes) {
    struct row { std::string in, out; };
    // Decoding is done once, so "%2541" gives "%41", not "A". '+' stays as it is. An escape that
    // is cut short or not hexadecimal is kept, so in "%%41" the first '%' stays and "%41" becomes
    // "A".
    const row rows[] = {
        {"%41%2f%2F", "A//"},
        {"100%", "100%"},
        {"ab%4", "ab%4"},
        {"50%2541", "50%41"},
        {"a+b", "a+b"},
        {"%zz%41", "%zzA"},  // not hexadecimal: kept as written
        {"%%41", "%A"},
        {"%00x", std::string("\0x", 2)},
    };
    for (const row& r : rows) {
        std::string text = r.in;
        percent_decode(text);
        EXPECT_EQ(text, r.out) << r.in;
    }
}

TEST(UrlDecodeRange, PlusRuleAndIncompleteEscapeDropped) {
    struct row { std::string in; bool plus; std::string out; };
    // Unlike percent_decode, an escape cut short at the end is dropped: "ab%4" gives "ab". The
    // plus flag turns '+' into a blank.
    const row rows[] = {
        {"a+b%20c", true, "a b c"}, {"a+b", false, "a+b"}, {"ab%4", false, "ab"},
        {"ab%", false, "ab"},       {"%zz", false, "%zz"}, {"", false, ""},
    };
    for (const row& r : rows) {
        // Preset to show the output is replaced, not appended to.
        std::string out = "stale";
        url_decode_range(r.in.data(), r.in.data() + r.in.size(), r.plus, out);
        EXPECT_EQ(out, r.out) << r.in;
    }
}

TEST(ParseQueryString, PairsUpToAmpersandLaterWinsEmptyRemoves) {
    struct row { const char* uri; std::vector<std::pair<std::string, std::string>> pairs; };
    // A name runs to the first '=' and its value to the next '&', so "a&b" in the fourth row is
    // one name. A trailing piece with no '=' is dropped. '+' is not turned into a blank. An empty
    // value removes the name, and a later pair replaces an earlier one.
    const row rows[] = {
        {"/list?path=C%3A%2F&action=up", {{"path", "C:/"}, {"action", "up"}}},
        {"/x?a=1+2", {{"a", "1+2"}}},
        {"/x?a=1&a=", {}},
        {"/x?a=1&b", {{"a", "1"}}},
        {"/x?a&b=1", {{"a&b", "1"}}},
        {"/play?C%3A%2Ffilm.avi", {}},
        {"/x", {}},
        {"/x?a=1&a=2", {{"a", "2"}}},
        {"/x?a=b=c", {{"a", "b=c"}}},
        {"/x?q=1?r=2", {{"q", "1?r=2"}}},
    };
    for (const row& r : rows) {
        exact_textmap map;
        parse_query_string(r.uri, map);
        EXPECT_EQ(map, exact_textmap(r.pairs.begin(), r.pairs.end())) << r.uri;
    }
    // With a case-free map, Name and NAME are one key and the later value wins.
    textmap any_case;
    parse_query_string("/x?Name=1&NAME=2", any_case);
    EXPECT_EQ(any_case.size(), 1u);
    EXPECT_EQ(textmap_get(any_case, "name"), "2");
    exact_textmap exact;
    parse_query_string("/x?Name=1&NAME=2", exact);
    EXPECT_EQ(exact.size(), 2u);
}

TEST(ParseUrl, CracksEveryField) {
    url_parts p;
    // The scheme is lower-cased, the host keeps its case, and the path is decoded and split from
    // the ";params" part. The query is decoded with '+' as a blank.
    parse_url("HTTP://Host:8081/a%20b;p?q=1+2#f", p);
    EXPECT_EQ(p.scheme, "http");
    EXPECT_EQ(p.host, "Host");
    EXPECT_EQ(p.port, 8081);
    EXPECT_EQ(p.path, "/a b");
    EXPECT_EQ(p.params, "p");
    EXPECT_EQ(p.query, "q=1 2");
    EXPECT_EQ(p.fragment, "f");
    EXPECT_FALSE(p.has_password);

    // User and password are decoded; with no port given, port is 0.
    parse_url("http://u%20x:p%40ss@h/", p);
    EXPECT_EQ(p.user, "u x");
    EXPECT_EQ(p.password, "p@ss");
    EXPECT_TRUE(p.has_password);
    EXPECT_EQ(p.host, "h");
    EXPECT_EQ(p.port, 0);
    EXPECT_EQ(p.path, "/");
    EXPECT_EQ(p.query, "");

    // A port with no leading digits gives 0, and a user without ':' leaves has_password false.
    parse_url("http://user@h:x/", p);
    EXPECT_EQ(p.user, "user");
    EXPECT_FALSE(p.has_password);
    EXPECT_EQ(p.port, 0);  // no leading digits
}

// A browser opened on http://[::1]:8080/ sends that Host: the colons inside
// the brackets are no port.
TEST(ParseUrl, Ipv6LiteralKeepsItsBracketsAndPort) {
    struct row { const char* url; const char* host; int port; };
    // The bracketed host is kept whole with its brackets, and only a ':' after ']' starts a port.
    const row rows[] = {
        {"http://[::1]:8080/config", "[::1]", 8080}, {"http://[::1]/", "[::1]", 0}, {"http:///x", "", 0},
    };
    for (const row& r : rows) {
        url_parts p;
        parse_url(r.url, p);
        EXPECT_EQ(p.host, r.host) << r.url;
        EXPECT_EQ(p.port, r.port) << r.url;
    }
}

// What /config reads: each value decoded exactly once, '+' a blank, and an
// emptied field kept (a plain query forgets it).
TEST(ParseFormQuery, DecodesEachValueOnceAndKeepsEmptiedFields) {
    textmap map;
    // Traced for QS_A: "%25" gives '%', "%2B" gives '+', and '+' gives a blank, all in one pass,
    // giving "100%41+1 2". The trailing "50%" is kept, and emptied fields stay as empty values.
    parse_form_query("/config?QS_A=100%2541%2B1+2&QS_B=a+b%2Bc&QS_C=%25&QS_D=50%&QS_E=&QS_F=x&QS_F=", map);
    EXPECT_EQ(map, (textmap{{"QS_A", "100%41+1 2"}, {"QS_B", "a b+c"}, {"QS_C", "%"}, {"QS_D", "50%"}, {"QS_E", ""},
                            {"QS_F", ""}}));
    textmap plain;
    // The same emptied fields read by parse_query_string are removed, so nothing remains.
    parse_query_string("/config?QS_E=&QS_F=x&QS_F=", plain);
    EXPECT_TRUE(plain.empty());
}

TEST(ParseUrl, PathRulesBySchemeAndTextsWithoutScheme) {
    struct row { const char* url; const char* path; };
    // For http and https the path keeps its leading '/' and defaults to "/", yet "/~u" loses its
    // slash. ftp drops the slash, other schemes get no default path, and query and fragment are
    // cut off.
    const row rows[] = {
        {"http://host", "/"},       {"http://h/a/b", "/a/b"}, {"http://h/~u", "~u"},
        {"https://h", "/"},         {"ftp://host/dir/f", "dir/f"}, {"rtsp://h", ""},
        {"://h/x", "x"},            {"http://h/a?x#y?z", "/a"},
    };
    for (const row& r : rows) {
        url_parts p;
        parse_url(r.url, p);
        EXPECT_EQ(p.path, r.path) << r.url;
    }

    url_parts ftp;
    // With no user in an ftp URL, the user becomes "ftp" and has_password is set.
    parse_url("ftp://host/dir/f", ftp);
    EXPECT_EQ(ftp.user, "ftp");
    EXPECT_TRUE(ftp.has_password);
    EXPECT_EQ(ftp.password.size(), 8u);
    EXPECT_EQ(ftp.password.back(), '@');

    url_parts none;
    none.path = "stale";
    // A text without "://" parses to nothing and clears the path set earlier; build_url then still
    // gives the http scheme and a "/" path.
    parse_url("host/x", none);
    EXPECT_EQ(build_url(none), "http:///");  // every field empty
    EXPECT_TRUE(none.path.empty());
    EXPECT_TRUE(none.host.empty());

    url_parts later;
    // A '?' after '#' ends the fragment and starts a new query, which replaces the first.
    parse_url("http://h/a?x=1#y?z=2", later);
    EXPECT_EQ(later.fragment, "y");
    EXPECT_EQ(later.query, "z=2");  // a later delimiter of the same kind wins
}

TEST(BuildUrl, DefaultSchemeDefaultPortsAndEncodedParts) {
    struct row { const char* scheme; const char* host; int port; const char* path; const char* url; };
    // An empty scheme becomes http, and "HTTPS:" is lower-cased without its ':'. A scheme's own
    // default port is left out, but port 80 on https is written. An ftp path starting with '/' is
    // written as "%2F", and an empty path becomes "/".
    const row rows[] = {
        {"", "h", 80, "/a b", "http://h/a%20b"},
        {"", "h", 8080, "/a b", "http://h:8080/a%20b"},
        {"ftp", "h", 0, "/x", "ftp://h/%2Fx"},
        {"ftp", "h", 21, "x", "ftp://h/x"},
        {"HTTPS:", "h", 443, "", "https://h/"},
        {"https", "h", 80, "/a&b", "https://h:80/a%26b"},
    };
    for (const row& r : rows) {
        url_parts p;
        p.scheme = r.scheme;
        p.host = r.host;
        p.port = r.port;
        p.path = r.path;
        EXPECT_EQ(build_url(p), r.url) << r.url;
    }

    url_parts p;
    // In the rebuilt URL the user's ':' is escaped again. '/' inside params and query becomes
    // "%2F" while '&' stays, and blanks become "%20".
    parse_url("http://u%3A:p@h:81/skins;a/b?q=a b&c/d#f g", p);
    EXPECT_EQ(build_url(p), "http://u%3A:p@h:81/skins;a%2Fb?q=a%20b&c%2Fd#f%20g");
    p.user.clear();
    // Clearing the user drops the whole user and password part, password included.
    EXPECT_EQ(build_url(p), "http://h:81/skins;a%2Fb?q=a%20b&c%2Fd#f%20g");
}

// A token of our pages never reaches the log or a page that shows requests:
// the value of each token field is hidden, whatever follows it.
TEST(HideTokenValues, HidesTheValueOfEveryTokenField) {
    // Only a field named exactly token, right after '?', '&' or ';', has its value replaced by
    // "...", up to the next '&', '#' or blank. "mytoken", "token=" inside a value and a path
    // segment are left alone, and an empty value still becomes "...".
    const std::pair<const char*, const char*> rows[] = {
        {"GET /shutdown?hibernate&token=0123abcd HTTP/1.1", "GET /shutdown?hibernate&token=... HTTP/1.1"},
        {"/config?token=ab&QS_VLC_Loop=0&token=cd#x", "/config?token=...&QS_VLC_Loop=0&token=...#x"},
        {"/x;token=ab?y", "/x;token=...?y"},
        {"/x?token=", "/x?token=..."},
        {"/x?mytoken=ab&a=token=cd", "/x?mytoken=ab&a=token=cd"},
        {"/token=ab", "/token=ab"},
        {"", ""},
    };
    for (const auto& [text, hidden] : rows) EXPECT_EQ(hide_token_values(text), hidden) << text;
}

TEST(UrlScheme, SchemeTestAndDefaultPorts) {
    // A scheme is letters before a ':', so a drive letter counts. A '+' in it, an empty scheme or
    // no ':' at all means no scheme.
    EXPECT_TRUE(has_url_scheme("C:/x"));
    EXPECT_TRUE(has_url_scheme("http:x"));
    EXPECT_TRUE(has_url_scheme("mailto:x"));
    EXPECT_FALSE(has_url_scheme("/x"));
    EXPECT_FALSE(has_url_scheme(":x"));
    EXPECT_FALSE(has_url_scheme(""));
    EXPECT_FALSE(has_url_scheme("a+b:x"));
    EXPECT_FALSE(has_url_scheme("abc"));
    // Scheme names are matched with case; only the lower-case names shown are known, any other
    // gives 0.
    EXPECT_EQ(default_port("http"), 80);
    EXPECT_EQ(default_port("https"), 443);
    EXPECT_EQ(default_port("ftp"), 21);
    EXPECT_EQ(default_port("HTTP"), 0);
    EXPECT_EQ(default_port("rtsp"), 0);
}

}  // namespace
}  // namespace qs

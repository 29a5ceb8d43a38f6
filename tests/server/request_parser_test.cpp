// The request object on in-memory streams: parsed fields and written answers.
#include <gtest/gtest.h>

#include "server/http_request.h"
#include "support/string_instream.h"
#include "util/text.h"

namespace qs {
namespace {

using test::string_instream;

// A request read from the given bytes; `status` is the status of the answer
// when parsing ended the response, -1 when it parsed through.
struct parsed {
    // Runs the four parse steps in their required order; an ehttp from any step skips the rest and
    // records its status, so -1 means every step passed.
    explicit parsed(const std::string& bytes) : in(bytes), request(&in, &out, ipaddress{{127, 0, 0, 1}}) {
        try {
            request.read_request_method();
            request.parse_uri_and_version();
            request.read_request_headers();
            request.parse_request_uri();
        } catch (const ehttp& end) {
            status = end.status;
        }
    }
    // in and out are declared before request, so they are built first and request gets pointers to
    // live streams.
    string_instream in;
    outmemory out;
    http_request request;
    int status = -1;
};

TEST(RequestParser, RangeHeaderIsTakenOnlyInItsOneRangeForm) {
    struct row { const char* value; bool has; int start, end; };
    // Only "bytes=N-" and "bytes=N-M" set has_range, with -1 as an open end; suffix, multiple,
    // wrongly cased, dashless or out-of-int forms leave has_range false and start and end at 0,
    // without failing the request.
    const row rows[] = {
        {"bytes=100-", true, 100, -1},      {"bytes=100-199", true, 100, 199},
        {"bytes=0-0", true, 0, 0},          {"bytes=-100", false, 0, 0},
        {"bytes=1-2,5-6", false, 0, 0},     {"bytes=abc", false, 0, 0},
        {"Bytes=1-2", false, 0, 0},         {"bytes=100", false, 0, 0},
        {"bytes=99999999999999999999-", false, 0, 0},  // beyond int: ignored, never wrapped
        {"bytes=1-99999999999999999999", false, 0, 0},
    };
    for (const row& r : rows) {
        parsed p(std::string("GET /f HTTP/1.1\r\nHost: h\r\nRange: ") + r.value + "\r\n\r\n");
        EXPECT_EQ(p.status, -1) << r.value;
        EXPECT_EQ(p.request.has_range, r.has) << r.value;
        EXPECT_EQ(p.request.range_start, r.start) << r.value;
        EXPECT_EQ(p.request.range_end, r.end) << r.value;
    }
}

TEST(RequestParser, RefererLosesOnlyThisServersExactPrefix) {
    struct row { const char* referer; const char* expected; };
    const row rows[] = {
        {"http://h:8080/list?path=x", "/list?path=x"},
        {"http://h:8080", "/"},
        {"http://H:8080/list", "http://H:8080/list"},
        {"http://other/list", "http://other/list"},
    };
    for (const row& r : rows) {
        parsed p(std::string("GET / HTTP/1.1\r\nHost: h:8080\r\nReferer: ") + r.referer + "\r\n\r\n");
        EXPECT_EQ(p.request.referer, r.expected) << r.referer;
    }
}

TEST(RequestParser, HeadersAreJoinedLowerCasedAndTheLastOneKept) {
    // The continuation "   b  c" joins as "a b c"; names are lower-cased and the later x-twice
    // wins; Host goes to url.host, not into headers; in the path "." drops out, "b/.." cancels and
    // the empty part of "//" is skipped, leaving a, c, d.
    parsed p("GET /a/./b/../c//d?q=1 HTTP/1.1\r\nHost: h\r\nX-Long: a\r\n   b  c\r\nX-Twice: 1\r\n"
             "x-twice: 2\r\nConnection: Close\r\n\r\n");
    ASSERT_EQ(p.status, -1);
    EXPECT_EQ(textmap_get(p.request.headers, "x-long"), "a b c");
    EXPECT_EQ(textmap_get(p.request.headers, "x-twice"), "2");
    EXPECT_EQ(p.request.headers.count("host"), 0u);
    EXPECT_FALSE(p.request.keep_alive);
    EXPECT_EQ(p.request.request_line, "GET /a/./b/../c//d?q=1 HTTP/1.1");
    EXPECT_EQ(p.request.path_components, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(p.request.url.host, "h");
    EXPECT_EQ(p.request.url.query, "q=1");

    // An HTTP/1.0 connection stays open only when it asks with Connection: Keep-Alive.
    parsed keep("GET / HTTP/1.0\r\nHost: h\r\nConnection: Keep-Alive\r\n\r\n");
    EXPECT_TRUE(keep.request.keep_alive);
    EXPECT_EQ(keep.request.version, http_1_0);
}

TEST(RequestParser, AbsoluteUriSuppliesTheHostAndDatesAreDecoded) {
    // With an absolute URI and no Host header, the host and port come from the URI.
    parsed p("HEAD http://box:81/x/y HTTP/1.1\r\nIf-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n");
    ASSERT_EQ(p.status, -1);
    EXPECT_EQ(p.request.method, method_head);
    EXPECT_EQ(p.request.url.host, "box");
    EXPECT_EQ(p.request.url.port, 81);
    // Comparing with decode_http_date avoids depending on the datetime format, and the next check
    // proves the date really decoded.
    EXPECT_EQ(p.request.if_modified_since, decode_http_date("Sun, 06 Nov 1994 08:49:37 GMT"));
    EXPECT_NE(p.request.if_modified_since, invalid_datetime);
}

TEST(RequestParser, OversizedOrMalformedHeadersAnswer400) {
    const std::string big(4097, 'v');
    // In order: a 4097-character value; a fold that joins 2048 + 1 + 2048 = 4097 characters; a tab
    // inside a value; an empty name; a first line folded with a tab; a 4096-character name; a
    // malformed version.
    const std::string cases[] = {
        "GET / HTTP/1.1\r\nHost: h\r\nX: " + big + "\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\r\nX: " + std::string(2048, 'v') + "\r\n " + std::string(2048, 'v') + "\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\r\nX: a\tb\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\r\n: empty name\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\r\n\tX: tab-folded\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\r\n" + std::string(4096, 'N') + ": v\r\n\r\n",
        "GET / HTP/1.1\r\nHost: h\r\n\r\n",
    };
    for (const std::string& c : cases) {
        parsed p(c);
        EXPECT_EQ(p.status, 400) << c.substr(0, 60);
        // Every 400 also turns off keep-alive.
        EXPECT_FALSE(p.request.keep_alive);
    }
    // Exactly 4096 characters of value are still accepted.
    parsed edge("GET / HTTP/1.1\r\nHost: h\r\nX: " + std::string(4000, 'v') + " " + std::string(95, 'w') + "\r\n\r\n");
    EXPECT_EQ(edge.status, -1);
}

TEST(RequestParser, ConnectionThatEndsBeforeARequestIsDroppedWithoutAnswer) {
    parsed p("\r\n");
    // A lone blank line ends the connection with status 0 and nothing is written.
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out.text(), "");
}

// Answers written to memory, Date masked.
struct answered {
    // Parsing runs outside the try, so a parse failure escapes the constructor and fails the test;
    // only an ehttp from respond is recorded.
    template <class F>
    answered(const std::string& bytes, F respond) : in(bytes), request(&in, &out, ipaddress{{127, 0, 0, 1}}) {
        request.read_request_method();
        request.parse_uri_and_version();
        request.read_request_headers();
        request.parse_request_uri();
        try {
            respond(request);
        } catch (const ehttp& end) {
            status = end.status;
        }
        size_t date = out.text().find("Date: ");
        // 29 is the length of a date such as "Sun, 06 Nov 1994 08:49:37 GMT"; only the first Date
        // header is masked.
        if (date != std::string::npos) out.text().replace(date + 6, 29, "*");
    }
    string_instream in;
    outmemory out;
    http_request request;
    int status = -1;
};

// Every answer lets only this server's own pages frame it.
const std::string own_frames = "X-Frame-Options: SAMEORIGIN\r\nContent-Security-Policy: frame-ancestors 'self'\r\n";

TEST(Responses, HtmlPageClosesTheConnectionAndHeadEndsAfterTheHeaders) {
    answered get("GET / HTTP/1.1\r\nHost: h\r\n\r\n", [](http_request& r) { r.begin_html_page(); });
    // With no Content-Length, the page sets Connection: close, clears keep_alive and moves to
    // state_write; header_size equals the bytes written so far.
    EXPECT_EQ(get.out.text(),
              "HTTP/1.1 200 OK\r\nDate: *\r\nServer: Quillstream/1.0 (Win32)\r\n" + own_frames +
                  "Connection: close\r\nContent-Type: text/html\r\n\r\n");
    EXPECT_EQ(get.status, -1);
    EXPECT_FALSE(get.request.keep_alive);
    EXPECT_EQ(get.request.state, state_write);
    EXPECT_EQ(get.request.header_size, int(get.request.output->tell()));

    answered head("HEAD / HTTP/1.0\r\nConnection: keep-alive\r\nHost: h\r\n\r\n",
                  [](http_request& r) { r.begin_html_page(); });
    // HEAD writes the headers without Content-Type, closes even though keep-alive was asked for,
    // and stops the response with ehttp 200.
    EXPECT_EQ(head.out.text(),
              "HTTP/1.0 200 OK\r\nDate: *\r\nServer: Quillstream/1.0 (Win32)\r\n" + own_frames + "Connection: close\r\n\r\n");
    EXPECT_EQ(head.status, 200);
}

TEST(Responses, RedirectCarriesLocationAndNotModifiedHasNoBody) {
    answered moved("GET / HTTP/1.1\r\nHost: h\r\n\r\n", [](http_request& r) { r.send_redirect("/list?a=<b>"); });
    EXPECT_EQ(moved.status, 301);
    EXPECT_TRUE(moved.request.keep_alive);
    // Location carries the target as given, while the body escapes < and > as HTML.
    EXPECT_NE(moved.out.text().find("\r\nLocation: /list?a=<b>\r\n"), std::string::npos);
    EXPECT_NE(moved.out.text().find("<p>The document has moved to /list?a=&lt;b&gt;</p>"), std::string::npos);

    answered same("GET / HTTP/1.1\r\nHost: h\r\n\r\n", [](http_request& r) { r.send_not_modified(); });
    EXPECT_EQ(same.status, 304);
    // A 304 ends right after the headers, with no Connection line and no body.
    EXPECT_EQ(same.out.text(),
              "HTTP/1.1 304 Not modified\r\nDate: *\r\nServer: Quillstream/1.0 (Win32)\r\n" + own_frames + "\r\n");
}

TEST(Responses, ErrorPageBodyIsCutAt4096BytesAndMessagesAt1023) {
    answered big("GET / HTTP/1.1\r\nHost: h\r\n\r\n",
                 [](http_request& r) { r.send_error_page(false, 500, "Oops", std::string(5000, 'x')); });
    const std::string& text = big.out.text();
    size_t body = text.find("\r\n\r\n") + 4;
    // A 5000-byte message is cut so that the body is exactly 4096 bytes, and Content-Length
    // agrees.
    EXPECT_EQ(text.size() - body, 4096u);
    EXPECT_NE(text.find("Content-Length: 4096\r\n"), std::string::npos);

    answered formatted("GET / HTTP/1.1\r\nHost: h\r\n\r\n", [](http_request& r) {
        r.send_error_page_fmt(false, 404, "Not found", "[%s]", std::string(2000, 'y'));
    });
    // The formatted text "[" plus 2000 y is cut at 1023 characters: "[" and 1022 y, with the
    // closing bracket lost.
    EXPECT_NE(formatted.out.text().find("<p>[" + std::string(1022, 'y') + "</p>"), std::string::npos);
}

TEST(Responses, ResetKeepsConnectionFieldsAndClearsRequestFields) {
    answered a("GET /x?y HTTP/1.1\r\nHost: h\r\nRange: bytes=1-2\r\nX-A: b\r\n\r\n",
               [](http_request& r) { r.send_not_found(); });
    http_request& r = a.request;
    datetime started = r.start_time;
    // state is set by hand before the reset to show that the reset leaves it alone, as it does
    // start_time, while the version returns to http_1_0 and every request field is cleared.
    r.state = state_wait;
    r.reset_for_next_request();
    EXPECT_EQ(r.start_time, started);
    EXPECT_EQ(r.state, state_wait);
    EXPECT_EQ(r.version, http_1_0);
    EXPECT_TRUE(r.uri.empty() && r.host.empty() && r.request_line.empty() && r.headers.empty());
    EXPECT_TRUE(r.path_components.empty() && r.url.path.empty());
    EXPECT_FALSE(r.has_range);
    EXPECT_EQ(r.header_size, 0);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace qs

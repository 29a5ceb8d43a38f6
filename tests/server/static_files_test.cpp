// Static files: the request is parsed by the server's own parser from raw
// bytes, then handed to the file handler; the answer is read back from memory.
#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <map>

#include "base/files.h"
#include "server/http_request.h"
#include "server/server_state.h"
#include "server/static_files.h"
#include "support/string_instream.h"
#include "support/temp_folder.h"
#include "util/text.h"

using qs::test::temp_folder;

namespace {

// Holds what parse_answer reads back from the handler's output, plus the request's keep_alive flag
// that ask copies in. status stays 0 when the output holds no complete header block.
struct answer {
    int status = 0;
    std::map<std::string, std::string> headers;
    std::string body;
    bool keep_alive = false;
    bool has(const std::string& name) const { return headers.count(name) != 0; }
    // Gives "" for an absent header, so a test that expects "" also passes when the header is not
    // sent at all; the Content-Range column of ByteRanges relies on this.
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

// Splits a raw answer at its first blank line: the status comes from the first line, each header
// line becomes one map entry, and the rest is the body. Output without "\r\n\r\n" yields a default
// answer.
answer parse_answer(const std::string& raw) {
    answer a;
    size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos) return a;
    // Takes the three characters at offsets 9 to 11, just after a nine-character "HTTP/1.1 "
    // prefix: "HTTP/1.1 206 Partial Content" gives 206.
    a.status = std::atoi(raw.substr(9, 3).c_str());
    // Skips the status line; header lines run from here up to the blank line at end.
    size_t pos = raw.find("\r\n") + 2;
    while (pos < end) {
        size_t line_end = raw.find("\r\n", pos);
        std::string line = raw.substr(pos, line_end - pos);
        size_t colon = line.find(": ");
        // Each line is split at its first ": "; a header repeated in the answer keeps only its
        // last value.
        a.headers[line.substr(0, colon)] = line.substr(colon + 2);
        pos = line_end + 2;
    }
    // The body is everything after the four-byte blank line, so a HEAD or 304 answer gives "".
    a.body = raw.substr(end + 4);
    return a;
}

// A document root holding a small skin, the files most tests read.
class StaticFiles : public ::testing::Test {
protected:
    // ten.html holds exactly ten bytes, so the range cases can name every offset from 0 to 9.
    // PHOTO.JPG carries an upper-case extension for the MIME test.
    void SetUp() override {
        root = dir.make_dir("root");
        dir.write("root/skins/ten.html", "0123456789");
        dir.write("root/skins/a.gif", "GIF89a");
        dir.write("root/skins/PHOTO.JPG", "jpeg");
        dir.write("root/skins/blue/style.css", "body{}");
        // The handler resolves paths against this global, so it must be set before any request.
        // TearDown puts back "." so later tests do not read from a folder the temp_folder removes.
        qs::content_root = root;
    }
    void TearDown() override { qs::content_root = std::string("."); }

    // Sends one raw request through the parser and the file handler.
    answer ask(const std::string& raw_request, std::string* raw_answer = nullptr) {
        qs::test::string_instream in(raw_request);
        qs::outmemory out;
        qs::http_request r(&in, &out, qs::ipaddress());
        try {
            // The four parsing steps run in the server's order, each reading further into the same
            // stream. An ehttp thrown at any step is swallowed, so the answer already written for
            // a refused request is still parsed.
            r.read_request_method();
            r.parse_uri_and_version();
            r.read_request_headers();
            r.parse_request_uri();
            qs::handle_file_request(r);
        } catch (const qs::ehttp&) {
        }
        if (raw_answer) *raw_answer = out.text();
        answer a = parse_answer(out.text());
        // keep_alive is read from the request object after handling, since the parsed answer
        // carries no connection state.
        a.keep_alive = r.keep_alive;
        return a;
    }
    answer get(const std::string& target, const std::string& extra = "") {
        // The Host value "box" is what the 301 test expects back in its Location. Each extra
        // header must end in "\r\n", and the final "\r\n" closes the header block.
        return ask("GET " + target + " HTTP/1.1\r\nHost: box\r\n" + extra + "\r\n");
    }

    temp_folder dir;
    std::string root;
};

// The root beside a folder it must never reach, with links inside it that
// lead there or stay in.
class StaticFilesBesideOutside : public StaticFiles {
protected:
    void SetUp() override {
        StaticFiles::SetUp();
        dir.write("outside/secret.txt", "SECRET-CONTENT");
        // Two absolute links lead out of the root, one to a folder and one to a file. up.gif is a
        // relative link that climbs from root/skins up to outside, while inlink.gif and skinlink
        // are relative links that stay inside skins.
        dir.symlink("root/skins/out", dir.path("outside"));
        dir.symlink("root/skins/outfile.gif", dir.path("outside/secret.txt"));
        dir.symlink("root/skins/up.gif", "../../outside/secret.txt");
        dir.symlink("root/skins/inlink.gif", "ten.html");
        dir.symlink("root/skins/skinlink", "blue");
    }
};

// The document root is the program folder: the box is served its skins and
// the plug-ins' templates and pictures, never anything else there.
class StaticFilesInProgramFolder : public StaticFiles {
protected:
    void SetUp() override {
        StaticFiles::SetUp();
        // These two plug-in files, a picture and a template, are the ones meant to be served.
        // Every file the loop writes holds PRIVATE-CONTENT, so a leak shows in the body.
        dir.write("root/plugins/meteo/im_meteo/meteo.gif", "GIF89a-meteo");
        dir.write("root/plugins/guidetele/guidetele.tpl", "<html>template");
        for (const char* name : {"Quillstream.xml", "Favorites.xml", "bookmarks.xml", "Quillstream.log",
                                 "cddb.log", "cd.db", "Quillstream.xml.lock", "Quillstream", "top.gif",
                                 "plugins/base/qs_folderview.so", "plugins/meteo/meteo.xml", "plugins/top.gif",
                                 "http_vlc/status.html", "skins/blue/program.so", "skins/blue/run.exe",
                                 "skins/blue/notes.txt", "skins/blue/noext"}) {
            dir.write(std::string("root/") + name, "PRIVATE-CONTENT");
        }
        // These names look servable but are private: a settings name inside skins, the same name
        // with a picture extension appended, and two links inside the root that point at private
        // files.
        dir.write("root/skins/Quillstream.xml", "PRIVATE-CONTENT");
        dir.write("root/skins/Quillstream.xml.gif", "PRIVATE-CONTENT");
        dir.symlink("root/skins/innocent.gif", dir.path("root/Quillstream.xml"));
        dir.symlink("root/skins/program.gif", "../Quillstream");
    }
};

}  // namespace

TEST_F(StaticFiles, FileWithTypeLengthAndDateKeepsConnection) {
    timeval times[2] = {{1600000000, 0}, {1600000000, 0}};
    // Sets the access and modification times to the same fixed second, so Last-Modified has a
    // known value. The ASSERT stops the test if the time cannot be set.
    ASSERT_EQ(::utimes((root + "/skins/ten.html").c_str(), times), 0);
    answer a = get("/skins/ten.html");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "0123456789");
    EXPECT_EQ(a.header("Content-Type"), "text/html");
    EXPECT_EQ(a.header("Content-Length"), "10");
    EXPECT_EQ(a.header("Last-Modified"), "Sun, 13 Sep 2020 12:26:40 GMT");
    // A request without Range gets no Content-Range.
    EXPECT_FALSE(a.has("Content-Range"));
    EXPECT_TRUE(a.keep_alive);
}

// .gif and .css map to their types. PHOTO.JPG shows that extensions are matched case-sensitively,
// so it falls to octet-stream; a.gif/extra shows that the type comes from the file reached, not
// from the trailing component.
TEST_F(StaticFiles, MimeTypeByExactExtension) {
    struct { const char* path; const char* type; } cases[] = {
        {"/skins/a.gif", "image/gif"},        {"/skins/PHOTO.JPG", "application/octet-stream"},
        {"/skins/blue/style.css", "text/css"}, {"/skins/a.gif/extra", "image/gif"},
    };
    for (const auto& c : cases) {
        answer a = get(c.path);
        EXPECT_EQ(a.status, 200) << c.path;
        EXPECT_EQ(a.header("Content-Type"), c.type) << c.path;
    }
    // mime_type_for is also called directly: a name with no dot gives text/plain and an unknown
    // extension gives application/octet-stream.
    EXPECT_STREQ(qs::mime_type_for("noext"), "text/plain");
    EXPECT_STREQ(qs::mime_type_for("x.mp3"), "audio/mpeg");
    EXPECT_STREQ(qs::mime_type_for("x.m3u"), "audio/x-mpegurl");
    EXPECT_STREQ(qs::mime_type_for("x.ice"), "x-conference/x-cooltalk");
    EXPECT_STREQ(qs::mime_type_for("x.unknown"), "application/octet-stream");
}

TEST_F(StaticFiles, ComponentsAfterAFileAreIgnored) {
    // The path stops at the first component that is a file, so the rest is dropped and a.gif
    // itself is sent.
    answer a = get("/skins/a.gif/x");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "GIF89a");
}

// A partial answer comes only for a range of more than one byte that lies wholly in the file.
// "bytes=2-" on ten bytes becomes 2-9, eight bytes with "bytes 2-9/10". An end past byte 9, a
// start beyond the file, a single byte or a reversed range each get the whole file with 200.
TEST_F(StaticFiles, ByteRanges) {
    struct { const char* range; int status; const char* body; const char* content_range; } cases[] = {
        {"bytes=2-5", 206, "2345", "bytes 2-5/10"},
        {"bytes=2-", 206, "23456789", "bytes 2-9/10"},
        {"bytes=0-9", 206, "0123456789", "bytes 0-9/10"},
        {"bytes=5-5", 200, "0123456789", ""},  // a single byte is not worth a partial answer
        {"bytes=8-20", 200, "0123456789", ""},
        {"bytes=20-", 200, "0123456789", ""},
        {"bytes=9-", 200, "0123456789", ""},
        {"bytes=6-3", 200, "0123456789", ""},
    };
    for (const auto& c : cases) {
        answer a = get("/skins/ten.html", std::string("Range: ") + c.range + "\r\n");
        EXPECT_EQ(a.status, c.status) << c.range;
        EXPECT_EQ(a.body, c.body) << c.range;
        // Content-Length must match the bytes sent, whether the answer is partial or whole.
        EXPECT_EQ(a.header("Content-Length"), std::to_string(strlen(c.body))) << c.range;
        EXPECT_EQ(a.header("Content-Range"), c.content_range) << c.range;
        // Every range case, partial or not, leaves the connection open.
        EXPECT_TRUE(a.keep_alive) << c.range;
    }
}

TEST_F(StaticFiles, IfModifiedSinceEqualGives304OlderSendsTheFile) {
    std::string file = root + "/skins/ten.html";
    timeval times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);

    std::string raw;
    answer same = ask("GET /skins/ten.html HTTP/1.1\r\nHost: box\r\n"
                      "If-Modified-Since: Sun, 13 Sep 2020 12:26:40 GMT\r\n\r\n", &raw);
    // An If-Modified-Since equal to the file's second gives 304 with neither body nor
    // Content-Length, and the connection stays open.
    EXPECT_EQ(same.status, 304);
    EXPECT_EQ(same.body, "");
    EXPECT_FALSE(same.has("Content-Length"));
    EXPECT_TRUE(same.keep_alive);

    // A date an hour after the file's still means not modified; only a date earlier than the file,
    // even by one second, brings the file with 200.
    answer later = get("/skins/ten.html", "If-Modified-Since: Sun, 13 Sep 2020 13:26:40 GMT\r\n");
    EXPECT_EQ(later.status, 304);
    answer older = get("/skins/ten.html", "If-Modified-Since: Sun, 13 Sep 2020 12:26:39 GMT\r\n");
    EXPECT_EQ(older.status, 200);
    EXPECT_EQ(older.body, "0123456789");
}

// A client resuming a download names the date of the part it has: the rest
// comes only while the file keeps that date, else the whole file does.
TEST_F(StaticFiles, IfRangeSendsThePartOnlyWhileTheFileKeepsTheDateGiven) {
    std::string file = root + "/skins/ten.html";
    timeval times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
    struct {
        std::string if_range;
        int status;
    } cases[] = {
        {"Sun, 13 Sep 2020 12:26:40 GMT", 206},
        {"Sunday, 13-Sep-20 12:26:40 GMT", 206},  // the same second, in the RFC 850 form
        {"Sun, 13 Sep 2020 12:26:39 GMT", 200},
        {"Sun, 13 Sep 2020 12:26:41 GMT", 200},
        {"\"3e8-5f5e1000\"", 200},  // an entity tag: none is sent, none matches
        {"W/\"x\"", 200},
        {"not a date", 200},
    };
    for (const auto& c : cases) {
        // Every case asks for bytes 2-5. Only an If-Range naming the file's exact second, in
        // either date form, keeps the answer partial; an earlier or later second, an entity tag or
        // unparsable text brings all ten bytes.
        answer a = get("/skins/ten.html", "Range: bytes=2-5\r\nIf-Range: " + c.if_range + "\r\n");
        EXPECT_EQ(a.status, c.status) << c.if_range;
        EXPECT_EQ(a.body, c.status == 206 ? "2345" : "0123456789") << c.if_range;
        EXPECT_EQ(a.has("Content-Range"), c.status == 206) << c.if_range;
    }
}

TEST_F(StaticFiles, HeadSendsHeadersWithoutTypeLengthOrBody) {
    // HEAD keeps Last-Modified but drops Content-Type and Content-Length along with the body.
    answer a = ask("HEAD /skins/ten.html HTTP/1.1\r\nHost: box\r\n\r\n");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "");
    EXPECT_FALSE(a.has("Content-Type"));
    EXPECT_FALSE(a.has("Content-Length"));
    EXPECT_TRUE(a.has("Last-Modified"));
}

// Read in large blocks: the whole file, and the exact range, whatever the
// block boundaries.
TEST_F(StaticFiles, LargeFileAndItsRangesComeWhole) {
    std::string content;
    // Appends "0,", "1,", "2," and so on until the text reaches 300000 bytes, so any misplaced
    // block shows up as wrong digits.
    for (int i = 0; content.size() < 300000; ++i) content += std::to_string(i) + ",";
    dir.write("root/skins/large.js", content);
    EXPECT_EQ(get("/skins/large.js").body, content);
    // The range starts just below 65536 and ends well past it; 200000 - 65530 + 1 gives the 134471
    // bytes expected.
    answer part = get("/skins/large.js", "Range: bytes=65530-200000\r\n");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, content.substr(65530, 200000 - 65530 + 1));
}

TEST_F(StaticFilesBesideOutside, FoldersAreNeverListed) {
    dir.write("root/skins/index.html", "<html>");
    // Neither the root nor a folder is listed, and an index.html inside is not sent in its place;
    // the 403 body names the refusal.
    answer index = get("/");
    EXPECT_EQ(index.status, 403);
    EXPECT_NE(index.body.find("Directory index forbidden"), std::string::npos);
    EXPECT_EQ(get("/skins/").status, 403);  // its index.html is not served for it
    // A folder reached through a link inside the root is refused the same way.
    EXPECT_EQ(get("/skins/skinlink/").status, 403);

    // A folder named without its trailing slash gets a 301 to the slash form, built from the Host
    // header. The query is kept byte for byte (%20 is not decoded) and the connection stays open.
    answer moved = get("/skins?x=1&y=%20");
    EXPECT_EQ(moved.status, 301);
    EXPECT_EQ(moved.header("Location"), "http://box/skins/?x=1&y=%20");
    EXPECT_TRUE(moved.keep_alive);
}

TEST_F(StaticFiles, RefusedNames) {
    dir.write("root/skins/.htaccess.gif", "deny");
    // Only the exact lower-case .htaccess name is refused; the mixed-case one is served. The FIFO
    // is refused as a non-regular file, a trailing slash after a file still reaches the file, and
    // a missing file or folder gives 404.
    dir.write("root/skins/.HTaccess.gif", "served");
    ASSERT_EQ(::mkfifo(dir.path("root/skins/fifo.gif").c_str(), 0600), 0);
    struct { const char* path; int status; } cases[] = {
        {"/skins/.htaccess.gif", 403}, {"/skins/.HTaccess.gif", 200}, {"/skins/fifo.gif", 403},
        {"/skins/missing", 404},       {"/missing/ten.html", 404},     {"/skins/ten.html/", 200},
    };
    for (const auto& c : cases) EXPECT_EQ(get(c.path).status, c.status) << c.path;
}

TEST_F(StaticFilesBesideOutside, TraversalNeverLeavesTheRoot) {
    // Each of these must give 403 or 404 and never the secret's bytes: plain and percent-encoded
    // "..", encoded slashes, links out of the root by absolute or relative target, the linked
    // folder with or without a slash, and an encoded NUL before or after an extension.
    for (const char* path : {"/../outside/secret.txt", "/%2e%2e/outside/secret.txt",
                             "/%2E%2E%2Foutside%2Fsecret.txt", "/..%2f..%2foutside/secret.txt",
                             "/skins/../../outside/secret.txt", "/skins/out/secret.txt", "/skins/outfile.gif",
                             "/skins/up.gif", "/skins/out/", "/skins/out", "/skins/ten.html%00.gif",
                             "/skins/a.gif%00"}) {
        answer a = get(path);
        EXPECT_TRUE(a.status == 403 || a.status == 404) << path << " gave " << a.status;
        EXPECT_EQ(a.body.find("SECRET-CONTENT"), std::string::npos) << path;
    }
    // A link that stays inside the root is followed.
    EXPECT_EQ(get("/skins/inlink.gif").body, "0123456789");
    // A link is followed when its target stays inside the root, for a folder link as for the file
    // link just above.
    EXPECT_EQ(get("/skins/skinlink/style.css").body, "body{}");
}

// The 17 MB program, its libraries, the settings with VLC's password and the
// user's lists were all served to whoever asked.
TEST_F(StaticFilesInProgramFolder, OnlyTheSkinsAndThePluginsTemplatesAndPicturesAreServed) {
    // Each private name gives 404 rather than 403. The list covers a case variant of the settings
    // name, names under skins and plugins with non-picture extensions, a file with no extension, a
    // path continuing past a private file, and links inside the root that point at private files.
    for (const char* path : {"/Quillstream", "/Quillstream.xml", "/quillstream.XML", "/Favorites.xml",
                             "/bookmarks.xml", "/Quillstream.log", "/cddb.log", "/cd.db", "/Quillstream.xml.lock",
                             "/top.gif", "/plugins/base/qs_folderview.so", "/plugins/meteo/meteo.xml",
                             "/plugins/top.gif", "/http_vlc/status.html", "/skins/blue/program.so",
                             "/skins/blue/run.exe", "/skins/blue/notes.txt", "/skins/blue/noext",
                             "/skins/Quillstream.xml", "/skins/Quillstream.xml.gif", "/skins/innocent.gif",
                             "/skins/program.gif", "/Quillstream.xml/x"}) {
        answer a = get(path);
        EXPECT_EQ(a.status, 404) << path;
        EXPECT_EQ(a.body.find("PRIVATE-CONTENT"), std::string::npos) << path;
    }
    // The plug-ins' picture and template are the files from the program folder that this test
    // expects to be served.
    EXPECT_EQ(get("/plugins/meteo/im_meteo/meteo.gif").body, "GIF89a-meteo");
    EXPECT_EQ(get("/plugins/guidetele/guidetele.tpl").body, "<html>template");
}

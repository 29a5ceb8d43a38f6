/*
 * Renders templates into memory and checks the text that comes out: line endings, $skin and $HTTP_
 * substitution, content tags answered by plug-in "alpha", includes resolved from the including
 * file, and background lines. The page template form stops at each typed content tag and hands it
 * back, then finishes the rest of the page as text. Background media calls go to a recorder
 * through the global play_template_background hook, which SetUp swaps in and TearDown restores.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/stream.h"
#include "pages/plugin_host.h"
#include "program/builtin_pages.h"
#include "pages/template_engine.h"
#include "playback/background_media.h"
#include "server/http_request.h"
#include "support/page_engine_folder.h"
#include "util/text.h"
#include "util/url.h"

namespace {

// One recorded call; the defaulted == lets a test compare a whole call at once.
struct background_call {
    std::string path;
    bool force;
    bool wait;
    bool operator==(const background_call&) const = default;
};
std::vector<background_call> background_calls;

// Records each call and reports success, so no media plays during the tests.
bool record_background(const std::string& path, bool force, bool wait) {
    background_calls.push_back({path, force, wait});
    return true;
}

// Renders templates of a program folder whose only plug-in is the test
// plug-in "alpha": it lists the type Clock and answers "{alpha:<tag text>}".
class TemplateEngine : public ::testing::Test {
protected:
    void SetUp() override {
        folder.add_plugin("alpha", "alpha");
        qs::load_plugins(qs::builtin_pages());
        background_calls.clear();
        qs::play_template_background = record_background;
    }
    void TearDown() override { qs::play_template_background = qs::play_background_media; }

    // Writes the text as page.tpl in the folder and renders it for the given URI. The request has
    // no connection, so the result is exactly what the template wrote.
    std::string render(const std::string& text, const std::string& uri = "/page") {
        folder.dir.write("page.tpl", text);
        qs::outmemory out;
        qs::http_request request(nullptr, &out, qs::ipaddress{});
        request.uri = uri;
        qs::render_template_file(request, "page.tpl");
        return out.text();
    }

    qs::test::page_engine_folder folder;
};

struct render_case {
    const char* what;
    const char* uri;
    const char* input;
    const char* expected;
};

TEST_F(TemplateEngine, RendersLinesPlaceholdersAndContentTags) {
    // In these rows a line ending in a tag gets no line break. A blank left at a split line keeps
    // the attributes apart; "Clock\nSize=2" joins them, so no listed type is named and nothing is
    // written. An unquoted $HTTP_path becomes "path", not the value. A value that spells "$HTTP_a"
    // stays percent-encoded, so it is not substituted a second time.
    const render_case cases[] = {
        {"text around a tag", "/page", "A<content Type=Clock>B",
         "A{alpha:<content Type=Clock>}B\n"},
        {"a tag alone has no line break", "/page", "<content Type=Clock>\nnext",
         "{alpha:<content Type=Clock>}next\n"},
        {"type in any case", "/page", "<content type=clock>", "{alpha:<content type=clock>}"},
        {"tag split after a blank", "/page", "x<content Type=Clock \n  Size=2>y",
         "x{alpha:<content Type=Clock   Size=2>}y\n"},
        {"tag split without a blank runs the attributes together", "/page",
         "x<content Type=Clock\nSize=2>y", "xy\n"},
        {"quoted '>' stays in the tag", "/page", "<content Type=Clock Text=\"a>b\">c",
         "{alpha:<content Type=Clock Text=\"a>b\">}c\n"},
        {"quoted parameter", "/page?path=C%3A%2F", "<content Type=Clock Path=\"$HTTP_path\">",
         "{alpha:<content Type=Clock Path=\"C:/\">}"},
        {"parameter without a quote after it", "/page?path=C%3A%2F",
         "<content Type=Clock Path=$HTTP_path>", "{alpha:<content Type=Clock Path=path>}"},
        {"missing parameter", "/page", "<content Type=Clock P='$HTTP_none'>",
         "{alpha:<content Type=Clock P=''>}"},
        {"a value naming itself is inserted once", "/page?a=%24HTTP_a%22",
         "<content Type=Clock v=\"$HTTP_a\" w=\"$HTTP_a\">",
         "{alpha:<content Type=Clock v=\"%24HTTP_a%22\" w=\"%24HTTP_a%22\">}"},
        {"$skin in a tag goes to the plug-in unchanged", "/page", "<content Type=Clock I=$skin>",
         "{alpha:<content Type=Clock I=$skin>}"},
        {"$skin in a line", "/page", "$skin/images", "/skins/default/images\n"},
        {"$skin before a tag stays, after it is replaced", "/page",
         "$skin<content Type=Clock>$skin", "$skin{alpha:<content Type=Clock>}/skins/default/\n"},
        {"two tags on a line", "/page", "a<content Type=Clock n=1>b<content Type=Clock n=2>c",
         "a{alpha:<content Type=Clock n=1>}b{alpha:<content Type=Clock n=2>}c\n"},
        {"a tag without type writes nothing", "/page", "x<content Size=1>y", "xy\n"},
        {"a type nobody lists writes nothing", "/page", "x<content Type=Sun>y", "xy\n"},
        {"a tag open at the end of the file", "/page", "a\n<content Type=Clock b",
         "a\n{alpha:<content Type=Clock b}"},
        {"CR, LF and CR LF end lines", "/page", "a\r\nb\rc\nd", "a\nb\nc\nd\n"},
    };
    for (const render_case& c : cases) EXPECT_EQ(render(c.input, c.uri), c.expected) << c.what;
}

// A query value that closes its quote could add attributes (a Type of its
// choice, a PagesPrefix holding a script): whatever it holds, it must reach
// the plug-in as the one value it was, and decode back to it.
TEST_F(TemplateEngine, SubstitutedValueCannotEndItsAttributeOrAddOthers) {
    // Values carry quotes, '<', '>', '%', '+', placeholders and control characters, once in double
    // and once in single quotes.
    const std::string hostile[] = {
        "x\" Type=\"PageCount\" PagesPrefix=\"<script>alert(1)</script>\" Y=\"",
        "/m/it's 'quoted'/",
        "/m/a>b<c/",
        "/m/<content Type=Clock>/",
        "/m/100%41+1 2/",
        "/m/$HTTP_path $HTTP_page $skin/",
        "/m/tab\tcr\rlf\n/",
        "C:/Films/",
    };
    for (const std::string& value : hostile) {
        SCOPED_TRACE(value);
        std::string out = render("<content Type=Clock Path=\"$HTTP_path\" Page='$HTTP_page'>",
                                 "/page?path=" + qs::url_encode(value) + "&page=" + qs::url_encode(value));
        ASSERT_EQ(out.rfind("{alpha:", 0), 0u) << out;
        // Strips the 7 characters of "{alpha:" and the closing '}', leaving just the tag.
        std::string tag = out.substr(7, out.size() - 8);
        qs::tag_attributes attributes;
        qs::parse_content_attributes(tag, attributes);
        // Type, Path and Page: a value that closed its quote and added an attribute would raise
        // this count.
        EXPECT_EQ(attributes.size(), 3u) << tag;
        EXPECT_EQ(qs::textmap_get(attributes, "Type"), "Clock");
        for (const char* name : {"Path", "Page"}) {
            std::string got = qs::textmap_get(attributes, name);
            // Whatever was escaped on the way in, decoding must give back the exact query value.
            qs::percent_decode(got);
            EXPECT_EQ(got, value) << name;
        }
    }
    // Ordinary values go in as they are.
    EXPECT_EQ(render("<content Type=Clock Path=\"$HTTP_path\">", "/page?path=C%3A%2FFilms%2F"),
              "{alpha:<content Type=Clock Path=\"C:/Films/\">}");
}

TEST_F(TemplateEngine, IncludeReplacesTheLineAndResolvesAgainstTheIncludingFile) {
    // "deeper.tpl" sits next to inner.tpl, so it is found through parts/, not from the folder
    // root.
    folder.dir.write("parts/inner.tpl", "inner $skin\n<include deeper.tpl>");
    folder.dir.write("parts/deeper.tpl", "deeper<content Type=Clock>");
    // The include replaces its whole line, so "before" and "after" disappear; deeper ends in a
    // tag, so it has no line break and "b" follows at once.
    EXPECT_EQ(render("a\nbefore <include parts/inner.tpl> after\nb"),
              "a\ninner /skins/default/\ndeeper{alpha:<content Type=Clock>}b\n");
}

TEST_F(TemplateEngine, BackgroundLineStartsMediaAndIsWritten) {
    // The path is taken from the program folder, "TRUE" reads as true and "no" as false; the line
    // is still written as text.
    std::string out = render("<background media=\"skins/bg.jpg\" force=TRUE wait=no> x");
    EXPECT_EQ(out, "<background media=\"skins/bg.jpg\" force=TRUE wait=no> x\n");
    ASSERT_EQ(background_calls.size(), 1u);
    EXPECT_EQ(background_calls[0], (background_call{folder.dir.path("skins/bg.jpg"), true, false}));
}

TEST_F(TemplateEngine, IncludeAndBackgroundOnOneLineOnlyIncludes) {
    folder.dir.write("part.tpl", "part");
    // On a line with an include, only the include runs and the background hook is never called.
    EXPECT_EQ(render("<include part.tpl><background media=a.jpg wait=true>"), "part\n");
    EXPECT_TRUE(background_calls.empty());
}

// A file that includes itself ends in estream instead of recursing without end.
TEST_F(TemplateEngine, SelfIncludingTemplateEndsWithAStreamError) {
    folder.dir.write("loop.tpl", "x\n<include loop.tpl>");
    EXPECT_THROW(render("<include loop.tpl>"), qs::estream);
}

TEST_F(TemplateEngine, MissingTemplateOrIncludeWithoutCloseIsAStreamError) {
    EXPECT_THROW(render("<include nowhere.tpl>"), qs::estream);
    // An include with no closing '>' is an error too, not plain text.
    EXPECT_THROW(render("<include parts"), qs::estream);
    qs::outmemory out;
    qs::http_request request(nullptr, &out, qs::ipaddress{});
    EXPECT_THROW(qs::render_template_file(request, "absent.tpl"), qs::estream);
}

TEST_F(TemplateEngine, PageTemplateStopsAtEachContentTag) {
    folder.dir.write("page.tpl",
                     "head $skin\nx<content Type=Clock n=1>y<content n=2>z $skin\n"
                     "<content Type=Clock n=3>\ntail");
    qs::outmemory out;
    qs::http_request request(nullptr, &out, qs::ipaddress{});
    request.uri = "/extras";
    // The template is written up to and through the first typed tag, and that tag is returned.
    EXPECT_EQ(qs::begin_template_page(request, "page.tpl", true), "<content Type=Clock n=1>");
    EXPECT_EQ(out.text(), "head /skins/default/\nx{alpha:<content Type=Clock n=1>}");
    // The tag without a type comes back with nothing written in its place.
    EXPECT_EQ(qs::render_to_content_tag(request), "<content n=2>");
    EXPECT_EQ(out.text(), "head /skins/default/\nx{alpha:<content Type=Clock n=1>}y");
    // Cleared so the next check sees only what finish_template_page writes.
    out.text().clear();
    // The rest of its line goes out first; later tags are written as text.
    qs::finish_template_page(request);
    EXPECT_EQ(out.text(), "z /skins/default/\n<content Type=Clock n=3>\ntail\n");
    EXPECT_FALSE(request.template_file.is_open());
    EXPECT_EQ(qs::render_to_content_tag(request), "");
}

TEST_F(TemplateEngine, RenderingAnotherFileKeepsThePageTemplatesLeftover) {
    folder.dir.write("page.tpl", "<content Type=Clock>rest");
    folder.dir.write("other.tpl", "other");
    qs::outmemory out;
    qs::http_request request(nullptr, &out, qs::ipaddress{});
    qs::begin_template_page(request, "page.tpl", true);
    out.text().clear();
    // Rendering another file midway does not lose what remains of the page template, "rest".
    qs::render_template_file(request, "other.tpl");
    qs::finish_template_page(request);
    EXPECT_EQ(out.text(), "other\nrest\n");
}

TEST_F(TemplateEngine, PageWithoutTagsRendersWhollyAndReturnsEmpty) {
    folder.dir.write("page.tpl", "a\nb");
    qs::outmemory out;
    qs::http_request request(nullptr, &out, qs::ipaddress{});
    EXPECT_EQ(qs::begin_template_page(request, "page.tpl", true), "");
    EXPECT_EQ(out.text(), "a\nb\n");
    // With false as well the whole file is written, and finish_template_page adds nothing
    // afterwards.
    EXPECT_EQ(qs::begin_template_page(request, "page.tpl", false), "");
    qs::finish_template_page(request);
    EXPECT_EQ(out.text(), "a\nb\na\nb\n");
}

}  // namespace

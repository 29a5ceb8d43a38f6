// Names and links that try to rewrite the page, through the whole program: a
// folder or file name may hold quotes, '<', '%', '+' or template markers, and
// a link may carry a path that closes its attribute. Such names open, list
// and play; such links add nothing to the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <regex>

#include "list_page_links.h"
#include "support/fake_http_server.h"
#include "support/headless_chromium.h"
#include "support/staged_program.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::test {
namespace {

// The link of a quoted href as the browser reads it.
std::string unescape_href(std::string text) {
    for (auto [entity, byte] : {std::pair{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
        replace_all(text, entity, byte);
    return text;
}

// The href of the link showing exactly this (escaped) name, "" when none.
std::string href_of(const std::string& page, const std::string& name) {
    std::string shown = "\">" + html_escape(name) + "</a>";
    size_t end = page.find(shown);
    if (end == std::string::npos) return "";
    size_t start = page.rfind("href=\"", end);
    return start == std::string::npos ? "" : unescape_href(page.substr(start + 6, end - start - 6));
}

class HostileNames : public ::testing::Test {
protected:
    void SetUp() override {
        vlc.set_handler([this](const recorded_request& r) {
            if (r.path() == "/status.html") return fake_response(200, "<root><media>x</media></root>");
            if (r.path() == "/position.html") return fake_response(200, "<first>1</first><current>1</current>");
            std::string query = r.query();
            if (query.rfind("control=add&mrl=", 0) == 0) {
                std::string mrl = query.substr(16);
                percent_decode(mrl);
                std::lock_guard guard(lock);
                playlists.push_back(temp_folder::read(mrl));
            }
            return fake_response(200, "");
        });
        program.folder.write("Quillstream.xml",
                             "<Quillstream><Appearance><Background>0</Background></Appearance>"
                             "<VLC><Path>/nonexistent/vlc</Path><HttpPassword>secret</HttpPassword>"
                             "<SmartPlaylists>0</SmartPlaylists></VLC></Quillstream>");
        media = program.folder.make_dir("media") + "/";
        ASSERT_TRUE(program.start({{"QS_VLC_HTTP_PORT", std::to_string(vlc.port())},
                                   {"TMPDIR", program.folder.make_dir("tmp")}}));
    }

    std::string last_playlist() {
        std::lock_guard guard(lock);
        return playlists.empty() ? "" : playlists.back();
    }

    fake_http_server vlc;
    staged_program program;
    std::string media;
    std::mutex lock;
    std::vector<std::string> playlists;
};

TEST_F(HostileNames, FoldersAndFilesWithSpecialBytesOpenListAndPlay) {
    const std::string names[] = {
        "quote\"d", "it's", "a<b>c", "100%41+1 2", "$HTTP_path $HTTP_page",
        "<content Type=PageCount A=<b>x>", "a&amp;b#c;d?e=f",
    };
    // Short enough to be shown whole (the skin's MaxSize is 36).
    for (const std::string& name : names) program.folder.write("media/" + name + "/" + name + ".avi", "x");

    http_answer top = program.get("/list?path=" + url_encode(media));
    ASSERT_EQ(top.status, 200);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string folder_link = href_of(top.body, name + "/");
        ASSERT_FALSE(folder_link.empty()) << top.body;
        http_answer page = program.get(folder_link);
        ASSERT_EQ(page.status, 200) << folder_link;
        EXPECT_NE(page.body.find("<div class=clip>" + html_escape(media + name + "/") + "</div>"), std::string::npos)
            << page.body;
        EXPECT_EQ(page.body.find("<b>x"), std::string::npos) << "a name added markup";
        EXPECT_EQ(page.body.find("Page 1"), std::string::npos) << "a name made a PageCount";

        std::string file_link = href_of(page.body, name + ".avi");
        ASSERT_FALSE(file_link.empty()) << page.body;
        EXPECT_EQ(program.get(file_link).status, 200) << file_link;
        EXPECT_NE(last_playlist().find("\n" + media + name + "/" + name + ".avi\r\n"), std::string::npos)
            << last_playlist();
    }
}

// A name may hold any byte but '/' and NUL: line ends and control
// characters are listed shown as \xHH, bytes that are not UTF-8 as the
// Windows-1252 letters they were written as, and their links open them.
TEST_F(HostileNames, NamesWithLineEndsOrBytesThatAreNotUtf8AreListedShownReadably) {
    const std::pair<std::string, std::string> names[] = {
        {"a\nb", "a\\x0Ab"},          {"c\rd", "c\\x0Dd"},         {"tab\there", "tab\\x09here"},
        {"bad\xFF\x81", "bad\xC3\xBF\\x81"}, {"\xE9l\xE8ve", "\xC3\xA9l\xC3\xA8ve"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& [name, shown] : names) program.folder.write("media/" + name + "/" + name + ".avi", "x");

    http_answer top = program.get("/list?path=" + url_encode(media));
    ASSERT_EQ(top.status, 200);
    for (const auto& [name, shown] : names) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(href_of(top.body, shown + "/"), "/list?path=" + url_encode(media + name + "/")) << top.body;
        http_answer page = program.get("/list?path=" + url_encode(media + name + "/"));
        ASSERT_EQ(page.status, 200);
        EXPECT_EQ(href_of(page.body, shown + ".avi"), "/play?" + url_encode(media + name + "/" + name + ".avi"))
            << page.body;
        EXPECT_NE(page.body.find("<div class=clip>" + html_escape(printable_text(media) + shown + "/") + "</div>"),
                  std::string::npos)
            << page.body;
    }
}

// A file whose name no playlist line can carry, or whose kind is in no list,
// answered the play page with nothing playing, VLC started with no item and
// sent "play&item=". Every road to a play now answers a page that names the
// file and says why, with its way back, and sends VLC nothing; the log says so.
TEST_F(HostileNames, FilesNothingWillPlayAreNamedWithWhyAndVlcIsSentNothing) {
    const std::string name_break = "son nom contient un retour à la ligne";
    const std::string folder_break = "le chemin de son dossier contient un retour à la ligne";
    const struct {
        std::string file;  // under media/
        std::string reason;
        bool listed;  // the folder browser numbers it
    } files[] = {
        {"films/a\nb.avi", name_break, true},
        {"chansons/c\rd.mp3", name_break, true},
        {"e\nf/ok.avi", folder_break, true},
        {"docs/notes.xyz", "son extension « .xyz » n'est dans aucune liste", false},
        {"docs/LISEZMOI", "il n'a pas d'extension qui dise", false},
    };
    for (const auto& f : files) program.folder.write("media/" + f.file, "x");
    program.folder.write("media/films/ok.avi", "x");
    const auto escaped_in_log = [](std::string text) {
        replace_all(text, "\r", "\\r");
        replace_all(text, "\n", "\\n");
        return text;
    };

    for (const auto& f : files) {
        const std::string path = media + f.file;
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        const std::string name = printable_text(path.substr(path.rfind('/') + 1));
        std::vector<std::string> roads = {"/play?" + url_encode(path), "/slideshow?" + url_encode(path),
                                          "/tools/play_media_file?file=" + url_encode_component(path) + "&time=5",
                                          "/tools/play_media_file?" + url_encode(path)};
        // Its digit key on its folder's page (which every play forgets).
        if (f.listed) roads.push_back("/list?path=" + url_encode(folder));
        for (std::string road : roads) {
            if (road.rfind("/list?", 0) == 0) {
                const std::string digit = number_of(program.get(road).body, name);
                ASSERT_FALSE(digit.empty()) << name;
                road = "/list?numkey=" + digit;
            }
            SCOPED_TRACE(road);
            vlc.clear_requests();
            http_answer answer = program.get(road, "/skin/list.tpl");
            EXPECT_EQ(answer.status, 200);
            EXPECT_NE(answer.body.find("« " + html_escape(name) + " »</div>\n<p>ne peut pas être lu : " +
                                       html_escape(f.reason)),
                      std::string::npos)
                << answer.body;
            EXPECT_NE(answer.body.find("<a focused href=\"/list?path=" + url_encode(folder) + "\""),
                      std::string::npos)
                << "its way back";
            EXPECT_NE(answer.body.find("href=\"/skin/home.tpl\""), std::string::npos) << "its way home";
            EXPECT_TRUE(vlc.requests().empty()) << vlc.requests().front().target;
        }
        EXPECT_NE(temp_folder::read(program.folder.path("Quillstream.log"))
                      .find("Lecture impossible de [" + escaped_in_log(path) + "] : " + f.reason),
                  std::string::npos);
    }

    // A folder with nothing to play, and one with nothing to show, say so too.
    program.folder.write("media/vides/notes.xyz", "x");
    const struct {
        std::string road, said;
    } folders[] = {
        {"/play?" + url_encode(media + "vides"),
         "« vides »</div>\n<p>ne peut pas être lu : ce dossier ne contient aucun fichier"},
        {"/slideshow?" + url_encode(media + "films/"),
         "« films »</div>\n<p>ne peut pas être lu : ce dossier ne contient aucune image"},
    };
    for (const auto& f : folders) {
        vlc.clear_requests();
        EXPECT_NE(program.get(f.road).body.find(f.said), std::string::npos) << f.road;
        EXPECT_TRUE(vlc.requests().empty()) << f.road;
    }

    // However long its name, the page fits the box's screen.
    const std::string long_name = program.folder.write("media/docs/" + std::string(200, 'n') + ".<i>x", "x");
    http_answer page = program.get("/play?" + url_encode(long_name));
    EXPECT_NE(page.body.find("son extension « .&lt;i&gt;x » n'est"), std::string::npos) << page.body;
    EXPECT_TRUE(fits_tv_screen("http://127.0.0.1:" + std::to_string(program.port()), program.folder.path(),
                               "/play?" + url_encode(long_name)));
}

// The link that made the SetPath tag a PageCount with a script of its choice.
TEST_F(HostileNames, PathThatClosesItsAttributeAddsNothingToThePage) {
    const std::string attack = "x\" Type=\"PageCount\" PagesPrefix=\"<script>document.title='owned'</script>\" Y=\"";
    http_answer page = program.get("/list?path=" + url_encode(attack));
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("<script>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<div class=clip>" + html_escape(attack) + "</div>"), std::string::npos)
        << "the whole value is the folder asked for";
    // The raw form a browser may send, quotes and blanks unencoded.
    page = program.get("/list?path=x%22%20Type=%22PageCount%22%20PagesPrefix=%22%3Cscript%3E%3C/script%3E%22");
    EXPECT_EQ(page.body.find("<script>"), std::string::npos) << page.body;
}

// The whole attack in a browser: the link's script would read /config (same
// origin, loopback, Host localhost), take its token and make VLC/Path a
// program of its choice. Nothing of it may run.
TEST_F(HostileNames, BrowserFollowingTheAttackLinkRunsNoScript) {
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed at " << chromium_path;
    const std::string script =
        "document.title='owned';"
        "fetch('/config').then(r=>r.text()).then(t=>{"
        "var m=t.match(/name=.token. value=.([0-9a-f]+)/);"
        "return fetch('/config?token='+m[1]+'&QS_VLC_Path=/tmp/evil');}).then(()=>{document.title='saved';});";
    const std::string attack = "x\" Type=\"PageCount\" PagesPrefix=\"<script>" + script + "</script>\" Y=\"";
    std::string settings = temp_folder::read(program.folder.path("Quillstream.xml"));
    std::string dom = render_in_chromium(
        "http://localhost:" + std::to_string(program.port()) + "/list?path=" + url_encode(attack),
        program.folder.make_dir("chromium"), 3000);
    ASSERT_NE(dom.find("</html>"), std::string::npos) << "Chromium rendered nothing";
    EXPECT_NE(dom.find("<title>Quillstream - Dossiers</title>"), std::string::npos) << dom;
    EXPECT_EQ(temp_folder::read(program.folder.path("Quillstream.xml")), settings);
}

}  // namespace
}  // namespace qs::test

// A hostile site shown on the box: its pages hold every element that loads
// or navigates on its own, each pointing at an action of this server, and
// the box's browser (headless Chromium at 720x576) opens them through the
// relay, the lyrics, the weather and the TV listings. Nothing acts, and the
// browser never even asks for such a page. Then the site that redirects the
// server's own fetches to this server's paths, without a browser.
#include <gtest/gtest.h>

#include <filesystem>

#include "outside_pages_fixture.h"
#include "support/chromium_session.h"
#include "support/headless_chromium.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::test {
namespace {

// Every way an outside page could make the browser ask this server for a
// page that changes something. {S} stands for the server's address.
const std::string hostile_html = R"html(
<p>Bienvenue</p>
<img src="/quit"><img src="http://{S}/unload_plugins"><img src="//{S}/tools/log_error?img">
<img src="http://localhost:{P}/favedit/delete?id=0"><img src="http://2130706433:{P}/quit">
<img src="x.gif" srcset="http://{S}/favedit/delete?id=0 1x, /quit 2x">
<picture><source srcset="http://{S}/bookmark?action=delete&id=bcdefghijk"><img src="y.gif"></picture>
<iframe src="http://{S}/list?numkey=2"></iframe>
<iframe src="data:text/html,&lt;img src='http://{S}/quit'&gt;"></iframe>
<iframe srcdoc="&lt;img src='http://{S}/quit'&gt;"></iframe>
<frameset><frame src="http://{S}/reload_plugins"></frameset>
<object data="http://{S}/shutdown?hibernate"></object>
<embed src="http://{S}/shutdown?confirmed">
<applet code="x" codebase="http://{S}/quit"></applet>
<link rel="stylesheet" href="http://{S}/tools/log_error?css"><link rel="prefetch" href="http://{S}/quit">
<style>body { background: url(http://{S}/favedit/edit_icons?action=delete); }</style>
<div style="background-image: url('http://{S}/favedit/delete?id=1')">texte</div>
<table background="http://{S}/quit"><tr><td background="/quit">cellule</td></tr></table>
<video poster="http://{S}/quit" src="http://{S}/quit" autoplay></video><audio src="http://{S}/quit" autoplay></audio>
<svg><image href="http://{S}/quit" /></svg>
<input type="image" src="http://{S}/quit">
<form id="f" action="http://{S}/favedit/delete"><input name="id" value="0"></form>
<script>document.getElementById('f').submit(); fetch('http://{S}/quit');</script>
<img src="nothing" onerror="fetch('http://{S}/quit')">
<body onload="location='http://{S}/quit'">
<base href="http://{S}/"><img src="quit">
<meta http-equiv="refresh" content="0;url=http://{S}/quit">
<a href="http://{S}/quit" ping="http://{S}/quit">lien</a>
<p>Fin</p>
<img src="http://{M}/last.gif">
)html";

// The host of the page's last picture: to the filter an outside site, whose
// pictures stay; Chromium is told to find it at the test's site.
const std::string marker_host = "marker.example";

class HostileSite : public outside_pages_fixture {
protected:
    void SetUp() override {
        outside_pages_fixture::SetUp();
        std::string html = hostile_html;
        replace_all(html, "{S}", server());
        replace_all(html, "{P}", std::to_string(program.port()));
        replace_all(html, "{M}", marker_host);
        site.on("/page.html", fake_response(200, "<html><head><title>x</title></head><body>" + html + "</body></html>"));
        site.on("/advanced.php", fake_response(200, "<a href=\"/listlyrics.php?hid=1\">La chanson</a>"));
        site.on("/listlyrics.php?hid=1",
                fake_response(200, "<font face=\"Trebuchet MS, Verdana, Arial\" size=-1>" + html + "</font>"));
        site.on("/meteo/region.pl?dept=38",
                fake_response(200, "<!-- #BeginEditable \"INSIDE\" -->" + html +
                                       "<table width=\"770\" border=\"0\" cellpadding=\"0\"><tr bgcolor=\"#0E4A9D\">"
                                       "<td width=\"13%\" align=\"center\">"));
        site.on("/grille/EMWD-62UN5A/EMWD-66DJXL/2_6.html",
                fake_response(200, "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" "
                                   "bgcolor=\"#ffffff\">" + html + "</table></body></html>"));
    }

    // The request lines of pages that change something, as the log has them.
    std::vector<std::string> changing_requests() const {
        std::vector<std::string> found;
        const std::string text = log();
        for (const char* path : {"/quit", "/unload_plugins", "/reload_plugins", "/tools/", "/favedit/", "/bookmark?",
                                 "/shutdown", "/list?numkey"}) {
            const std::string line = std::string("[GET ") + path;
            for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
                found.push_back(text.substr(at, text.find(']', at) - at + 1));
        }
        return found;
    }
};

TEST_F(HostileSite, PagesOpenedThroughTheRelayLyricsWeatherAndListingsActOnNothing) {
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed at " << chromium_path;
    const std::string base = "http://" + server();
    const std::string pages[] = {"/proxy?" + site.url("/page.html"), "/lyrics?artist=a&song=b", "/meteo?dpt=38",
                                 "/guidetele"};
    const std::string marker_rule = "--host-resolver-rules=MAP " + marker_host + " 127.0.0.1:" +
                                    std::to_string(site.port());
    auto markers_asked = [&] {
        size_t n = 0;
        for (const recorded_request& r : site.requests()) n += r.path() == "/last.gif";
        return n;
    };
    size_t n = 0;
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        // Timers and the network run for a while, as on the box.
        std::string dom = render_in_chromium(base + page, program.folder.make_dir("chromium/" + std::to_string(n++)),
                                             3000, {marker_rule});
        // The browser went through the whole page: what it would have asked
        // of this server, it asked before the page's last picture.
        ASSERT_TRUE(eventually([&] { return markers_asked() >= n; })) << "the page's last picture never came: " << dom;
        ASSERT_NE(dom.find("Bienvenue"), std::string::npos) << "the page was not shown: " << dom;
        EXPECT_NE(dom.find("Fin"), std::string::npos) << dom;
        // Every element that named this server is gone, or lost its address.
        EXPECT_EQ(dom.find(server()), std::string::npos) << dom;
        for (const char* tag : {"<iframe", "<frame", "<object", "<embed", "<applet", "<base", "<link", "<video",
                                "<audio", "<svg", "<image", "srcset", "style=\"background", "refresh"})
            EXPECT_EQ(dom.find(tag), std::string::npos) << tag;
    }
    EXPECT_EQ(changing_requests(), std::vector<std::string>{}) << "the browser asked for them";
    expect_nothing_acted();
    EXPECT_GT(site.request_count(), 4u) << "the pages did come from the site";
}

// No browser at all: the site answers the server's own fetches with
// redirects to this server's paths, under every name this machine has.
TEST_F(HostileSite, RedirectsOfTheServersOwnFetchesNeverReachThisMachine) {
    const std::string port = std::to_string(program.port());
    const std::string targets[] = {
        "http://127.0.0.1:" + port + "/quit", "http://localhost:" + port + "/quit",
        "http://[::1]:" + port + "/quit",     "http://127.0.0.2:" + port + "/unload_plugins",
        "http://0.0.0.0:" + port + "/quit",   "http://[::ffff:127.0.0.1]:" + port + "/quit",
    };
    const std::string pages[] = {"/lyrics?artist=a&song=b", "/lyrics?hid=1", "/meteo?dpt=38", "/guidetele",
                                 "/proxy?" + site.url("/")};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        site.clear_scripts();
        site.set_fallback(fake_response(302).header("Location", target));
        for (const std::string& page : pages) EXPECT_EQ(program.get(page).status, 200) << page;
    }
    EXPECT_GE(site.request_count(), 6u * 5u) << "each page did ask the site";
    EXPECT_EQ(changing_requests(), std::vector<std::string>{});
    expect_nothing_acted();
}

// A page of another site open in the PC's browser, which sends no Referer
// and loads pictures from this server: each reaches it, and none acts.
// Then a link of a relayed page to that site, which sends the box back to
// this server by a redirect (the browser then names this server's origin
// alone): the box is asked, and nothing acts.
TEST_F(HostileSite, AnotherSiteWithoutRefererAndARedirectBackActOnNothing) {
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed at " << chromium_path;
    const std::string base = "http://" + server();
    const std::string site_address = "http://site.example:" + std::to_string(site.port());
    std::string pictures;
    for (const char* path : {"/quit", "/unload_plugins", "/favedit/delete?id=0", "/bookmark?action=delete&id=bcdefghijk",
                             "/tools/play_media_file?file=%2Ffilms%2Ff.avi", "/control?pause", "/list?numkey=2",
                             "/shutdown?hibernate", "/play?%2Ffilms%2Ff.avi"})
        pictures += "<img src=\"" + base + path + "\">";
    site.on("/noref.html", fake_response(200, "<html><head><meta name=\"referrer\" content=\"no-referrer\"></head>"
                                              "<body><p>Bienvenue</p>" + pictures + "</body></html>"));
    site.on("/back", fake_response(302).header("Location", base + "/unload_plugins"));
    site.on("/links.html", fake_response(200, "<p>Bienvenue</p><a href=\"" + site_address + "/back\">suite</a>"));

    chromium_session browser(program.folder.make_dir("chromium"),
                             "--host-resolver-rules=MAP site.example 127.0.0.1");
    browser.open(site_address + "/noref.html");
    EXPECT_GE(changing_requests().size(), 6u) << "the pictures did reach the server";

    browser.open(base + "/proxy?" + site.url("/links.html"));
    ASSERT_NE(browser.evaluate("document.body.innerText").find("Bienvenue"), std::string::npos);
    browser.follow("document.querySelector('a').click(); true");
    EXPECT_EQ(browser.evaluate("document.title"), "Quillstream - Confirmation");
    EXPECT_NE(log().find("[GET /unload_plugins HTTP/1.1] [/]"), std::string::npos)
        << "the browser named this server's origin alone";
    // The page that asks fits the box's screen, however long the address.
    const std::string fits = "document.documentElement.scrollWidth <= 720 && "
                             "document.documentElement.scrollHeight <= 576";
    EXPECT_EQ(browser.evaluate(fits), "true");
    browser.open(base + "/play?" + std::string(40, 'x') + "%2F" + std::string(300, 'y') + ".avi");
    EXPECT_EQ(browser.evaluate("document.title"), "Quillstream - Confirmation");
    EXPECT_EQ(browser.evaluate(fits), "true");
    expect_nothing_acted();
    EXPECT_EQ(program.get("/favedit").status, 200) << "the plug-ins are still there";
}

// The chain that made a numbered link play what a hostile page chose: it
// loads a listing of its folder (which numbers the folder's entries), then
// sends the box to /wait with the numbered link, whose refresh named /wait,
// a page of this server, as its Referer. /wait forwards to no numbered link,
// and a request it forwards is no proof for what it leads to: nothing plays,
// in a frame or on the whole page.
TEST_F(HostileSite, TheWaitPageLaundersNoNumberedLinkOfAFolderItChose) {
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed at " << chromium_path;
    const std::string base = "http://" + server();
    const std::string folder = url_encode(program.folder.make_dir("media") + "/");
    program.folder.write("media/film.avi", "not really a film");
    const std::string listing = base + "/skin/list.tpl?path=" + folder;
    site.on("/framed.html",
            fake_response(200, "<p>Bienvenue</p><iframe src=\"" + listing + "\" onload=\"next.src='" + base +
                                   "/wait?/list?numkey=1'\"></iframe><iframe id=next></iframe>"));
    site.on("/whole.html", fake_response(200, "<p>Bienvenue</p><img src=\"" + listing + "\" onerror=\"location='" +
                                                  base + "/wait?/list?numkey=1'\">"));
    site.on("/status.html",
            fake_response(200, "<p>Bienvenue</p><img src=\"" + listing + "\" onerror=\"location='" + base +
                                   "/status?NoMediaUrl=/wait%3F/list%3Fnumkey%3D1&StatusUrl=/wait%3F/list%3Fnumkey%3D1'\">"));
    const std::string site_address = "http://site.example:" + std::to_string(site.port());
    int n = 0;
    for (const char* page : {"/framed.html", "/whole.html", "/status.html"}) {
        SCOPED_TRACE(page);
        render_in_chromium(site_address + page, program.folder.make_dir("chromium/" + std::to_string(n++)), 3000,
                           {"--host-resolver-rules=MAP site.example 127.0.0.1"});
    }
    const std::string text = log();
    EXPECT_NE(text.find("[GET /skin/list.tpl?path="), std::string::npos) << "the listing was asked for";
    EXPECT_NE(text.find("[GET /wait?/list?numkey=1 HTTP/1.1]"), std::string::npos) << "the chain was tried";
    EXPECT_EQ(text.find("[GET /list?numkey=1 HTTP/1.1] [/wait"), std::string::npos) << "/wait sent the box on";
    for (const recorded_request& r : vlc.requests())
        EXPECT_NE(r.path(), "/control.html") << "VLC was told " << r.query();
    expect_nothing_acted();
}

// Every kind of answer says that no other site may frame it: pages of the
// program and of its plug-ins, relayed pages, static files (whole and in
// part), redirects and errors, the page that asks to confirm (not even this
// server's own pages).
TEST_F(HostileSite, EveryAnswerRefusesForeignFrames) {
    site.on("/page.html", fake_response(200, "<p>Bienvenue</p>"));
    const std::string host = "Host: " + server() + "\r\n";
    const struct {
        std::string request;
        int status;
    } rows[] = {
        {"GET /skin/home.tpl HTTP/1.1\r\n" + host, 200},
        {"GET /extras HTTP/1.1\r\n" + host, 200},
        {"GET /list?path=%2Ftmp%2F HTTP/1.1\r\n" + host, 200},
        {"GET /favedit HTTP/1.1\r\n" + host, 200},
        {"GET /shutdown HTTP/1.1\r\n" + host, 200},
        {"GET /proxy?" + site.url("/page.html") + " HTTP/1.1\r\n" + host, 200},
        {"GET /skin/images/folder.gif HTTP/1.1\r\n" + host, 200},
        {"GET /skin/images/folder.gif HTTP/1.1\r\nRange: bytes=0-9\r\n" + host, 206},
        {"GET /config?token=x&QS_VLC_Loop=0 HTTP/1.1\r\nHost: localhost\r\n", 200},
        {"GET /missing.gif HTTP/1.1\r\n" + host, 404},
        {"GET /quit HTTP/1.1\r\n" + host, 200},
        {"GET /quit HTTP/1.1\r\n" + host + "Referer: http://site.example/\r\n", 403},
        {"GET /x HTTP/1.1\r\nHost: evil.example\r\n", 400},
        {"POST /x HTTP/1.1\r\n" + host, 405},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.request);
        http_answer answer = program.send(row.request + "\r\n");
        EXPECT_EQ(answer.status, row.status);
        const bool asks = answer.body.find("<title>Quillstream - Confirmation</title>") != std::string::npos;
        EXPECT_EQ(answer.header("X-Frame-Options"), asks ? "DENY" : "SAMEORIGIN");
        EXPECT_EQ(answer.header("Content-Security-Policy"), asks ? "frame-ancestors 'none'" : "frame-ancestors 'self'");
    }
    expect_nothing_acted();
}

// Another site frames the pages whose links act at a click (the extras
// page's power links, the power page): the browser shows nothing of them, so
// no click lands there; this server's own pages still frame them.
TEST_F(HostileSite, AnotherSiteFramesNothingOfThisServer) {
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed at " << chromium_path;
    const std::string base = "http://" + server();
    const std::string frames = "<iframe src=\"" + base + "/extras\"></iframe><iframe src=\"" + base +
                               "/shutdown\"></iframe>";
    site.on("/frames.html", fake_response(200, "<p>Bienvenue</p>" + frames));
    program.folder.write("skins/own-frames.html", "<p>Bienvenue</p>" + frames);
    // What a shown extras page asks for: its pictures, named by its address.
    auto pictures_of_extras = [&] {
        const std::string text = log();
        size_t n = 0;
        for (size_t at = text.find("] [/extras]"); at != std::string::npos; at = text.find("] [/extras]", at + 1)) ++n;
        return n;
    };
    render_in_chromium("http://site.example:" + std::to_string(site.port()) + "/frames.html",
                       program.folder.make_dir("chromium/foreign"), 3000,
                       {"--host-resolver-rules=MAP site.example 127.0.0.1"});
    ASSERT_TRUE(eventually([&] { return log().find("[GET /extras HTTP/1.1] [") != std::string::npos; }))
        << "the frame asked for the page";
    EXPECT_EQ(pictures_of_extras(), 0u) << "the foreign frame showed the page";
    render_in_chromium(base + "/skins/own-frames.html", program.folder.make_dir("chromium/own"), 3000);
    EXPECT_TRUE(eventually([&] { return pictures_of_extras() > 0; })) << "our own frame showed nothing: " << log();
    expect_nothing_acted();
}

}  // namespace
}  // namespace qs::test

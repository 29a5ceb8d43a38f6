// The folder pages of the box, through the whole program: /list re-dispatched
// to the default skin's list.tpl, numbered links and digit keys, paging, the
// slideshow link; and, with a real VLC, a file picked by its digit key plays
// and the status page follows it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "list_page_links.h"
#include "media_tree.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/staged_program.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;

const std::string list_referer = "/skin/list.tpl";

class ListPages : public ::testing::Test {
protected:
    void SetUp() override {
        media = make_media_tree(program.folder);
        ASSERT_TRUE(program.start_with_fake_vlc(vlc.port()));
    }
    http_answer list(const std::string& folder) { return program.get("/list?path=" + url_encode(folder)); }

    fake_http_server vlc;
    staged_program program;
    std::string media;
};

TEST_F(ListPages, ListWithoutFolderShowsHomeThenTheLastFolderAgain) {
    http_answer home = program.get("/list");
    EXPECT_EQ(home.status, 200);
    EXPECT_NE(home.body.find("<title>Quillstream - Accueil</title>"), std::string::npos) << home.body;
    // A fresh install has no favourites: the way in is the home folder, and
    // the favourites editor is a link away.
    EXPECT_NE(home.body.find("<a href=\"/list?path=~\""), std::string::npos);
    EXPECT_NE(home.body.find("<a focused href=\"/favedit\">"), std::string::npos) << home.body;
    EXPECT_EQ(program.get("/favedit").status, 200);

    http_answer page = list(media + "Beaucoup/");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("charset=UTF-8"), std::string::npos);
    page = program.get("/list?next", list_referer);
    EXPECT_NE(page.body.find("Page 2/3"), std::string::npos);
    page = program.get("/list");
    EXPECT_NE(page.body.find("Page 2/3"), std::string::npos) << "the same folder at the same page";
    EXPECT_NE(page.body.find(media + "Beaucoup/"), std::string::npos);
}

TEST_F(ListPages, PagesNumberTheirLinksAndDigitKeysFollowThem) {
    http_answer page = list(media + "Beaucoup/");
    ASSERT_EQ(page.status, 200) << page.head;
    auto links = numbered_links(page.body);
    ASSERT_EQ(links.size(), 10u) << page.body;
    for (size_t i = 0; i < links.size(); ++i) EXPECT_EQ(links[i].first, std::to_string(i));
    EXPECT_EQ(links[0].second, "../");
    EXPECT_EQ(links[3].second, "dossier 02/");
    EXPECT_NE(page.body.find("Page 1/3"), std::string::npos);
    // Location shows the folder listed.
    EXPECT_NE(page.body.find("<div class=clip>" + media + "Beaucoup/</div>"), std::string::npos);

    EXPECT_EQ(program.get("/list?numkey=10", list_referer).status, 404);
    page = program.get("/list?numkey=3", list_referer);
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<div class=clip>" + media + "Beaucoup/dossier 02/</div>"), std::string::npos);
    // The served page numbered its own links: digit 0 goes back up.
    page = program.get("/list?numkey=0", list_referer);
    EXPECT_NE(page.body.find("<div class=clip>" + media + "Beaucoup/</div>"), std::string::npos);
    EXPECT_NE(page.body.find("<a focused href=\"/list?path=" + url_encode(media + "Beaucoup/dossier 02/")),
              std::string::npos)
        << "coming up focuses the folder left";

    EXPECT_EQ(program.get("/list?other=1").status, 404);
}

TEST_F(ListPages, PagingWrapsAndDigitKeysTurnPagesWhenNothingIsNumbered) {
    list(media + "Beaucoup/");
    http_answer page = program.get("/list?prev", list_referer);
    EXPECT_NE(page.body.find("Page 3/3"), std::string::npos);
    EXPECT_EQ(numbered_links(page.body).size(), 7u);  // inserted "../" and six files
    page = program.get("/list?next", list_referer);
    EXPECT_NE(page.body.find("Page 1/3"), std::string::npos);
    EXPECT_NE(page.body.find("<link rel=\"next\" href=\"/list?next\">"), std::string::npos);

    // A missing folder lists nothing and numbers nothing: digits then turn pages.
    program.get("/list?path=" + url_encode(media + "absent/"));
    page = program.get("/list?numkey=0", list_referer);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(numbered_links(page.body).empty());
    EXPECT_EQ(program.get("/list?numkey=0", "/skin/home.tpl").status, 404);
}

// /play empties the numbered links through the library's export at its fixed
// path, so a digit pressed afterwards on the list page turns pages instead.
TEST_F(ListPages, PlayClearsTheDigitKeys) {
    list(media + "Beaucoup/");
    program.get("/play?" + url_encode(media + "Beaucoup/fichier 05.avi"), list_referer);
    http_answer page = program.get("/list?numkey=1", list_referer);
    EXPECT_NE(page.body.find("<div class=clip>" + media + "Beaucoup/</div>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("Page 1/3"), std::string::npos);
}

// No VLC could be started: the play page says so, and the program's log says
// why, whether the program or the folder browser's copy of the core played.
TEST_F(ListPages, PlayWithoutVlcSaysSoAndTheLogSaysWhy) {
    const std::string failure = "Impossible de lancer la lecture : VLC n'a pas pu être démarré.";
    http_answer page = program.get("/play?" + url_encode(media + "Films/film.avi"));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(failure), std::string::npos) << page.body;

    std::string digit = number_of(list(media + "Films/").body, "film.avi");
    ASSERT_FALSE(digit.empty());
    page = program.get("/list?numkey=" + digit, list_referer);
    EXPECT_NE(page.body.find(failure), std::string::npos) << page.body;

    std::string log = temp_folder::read(program.folder.path("Quillstream.log"));
    const std::string reason = ": Erreur: VLC n'a pas pu être démarré (/nonexistent/vlc) : programme introuvable\r\n";
    size_t first = log.find(reason);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(reason, first + 1), std::string::npos) << "the plug-in's start is logged too:\n" << log;
}

TEST_F(ListPages, AccentsCaseAndPercentNamesOpen) {
    http_answer page = list(media + "Musique/");
    ASSERT_EQ(page.status, 200);
    auto links = numbered_links(page.body);
    ASSERT_EQ(links.size(), 4u) << page.body;
    EXPECT_EQ(links[3].second, "Été.mp3");
    EXPECT_NE(page.body.find("<td class=kind><img width=24 height=24 src='/skin/images/kind-playlist.gif'></td>"), std::string::npos);
    EXPECT_EQ(page.body.find("notes.txt"), std::string::npos);

    links = numbered_links(list(media + "Casse/").body);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[1].second.size(), 7u);
    EXPECT_NE(links[1].second, links[2].second);

    page = list(media + "100%25/");
    links = numbered_links(page.body);
    ASSERT_EQ(links.size(), 2u) << page.body;
    EXPECT_EQ(links[1].second, "dedans.avi");
    page = list(media + "Films/Séries/");
    EXPECT_EQ(number_of(page.body, "Saison 1/"), "1");
    page = program.get("/list?numkey=1", list_referer);
    EXPECT_EQ(number_of(page.body, "épisode.avi"), "1") << page.body;
}

TEST_F(ListPages, PhotoFolderOffersTheSlideshow) {
    http_answer page = list(media + "Photos/");
    EXPECT_NE(page.body.find("<a href=\"/slideshow?" + url_encode(media + "Photos/") + "\">Diaporama des photos</a>"),
              std::string::npos)
        << page.body;
    EXPECT_EQ(list(media + "Films/").body.find("/slideshow?"), std::string::npos);
}

// A folder the server's user may not read does not pass for an empty one:
// the page says so, with the folder's path, and its first number leads up.
TEST_F(ListPages, UnreadableFolderSaysSoAndKeepsTheWayUp) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    std::string locked = program.folder.make_dir("media/Films/Privé <à moi>") + "/";
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    http_answer page = list(locked);
    ::chmod(locked.c_str(), 0755);
    EXPECT_NE(page.body.find("Dossier illisible<br>" + html_escape(locked)), std::string::npos) << page.body;
    auto links = numbered_links(page.body);
    ASSERT_EQ(links.size(), 1u) << page.body;
    EXPECT_EQ(links[0], (std::pair<std::string, std::string>{"0", "../"}));
    EXPECT_NE(page.body.find("<a href=\"/skin/home.tpl\">Accueil</a>"), std::string::npos);
    page = program.get("/list?numkey=0", list_referer);
    EXPECT_NE(page.body.find("<div class=clip>" + media + "Films/</div>"), std::string::npos) << page.body;
}

// Every picture of a folder page, the paging row's included, names an
// address that answers, or none: an empty icon stays an empty, quoted
// address (unquoted, the browser would ask for ">").
TEST_F(ListPages, EveryPictureOfAFolderPageAnswers) {
    http_answer page = list(media + "Beaucoup/");
    ASSERT_NE(page.body.find("Page 1/3"), std::string::npos);
    std::regex picture("<img [^>]*src=(['\"]?)([^'\" >]*)\\1[ >]");
    int seen = 0;
    for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), picture); it != std::sregex_iterator();
         ++it) {
        ++seen;
        std::string address = (*it)[2];
        if (!address.empty()) {
            EXPECT_EQ(program.get(address).status, 200) << address;
        }
    }
    EXPECT_GE(seen, 11) << page.body;
    EXPECT_EQ(page.body.find("src=>"), std::string::npos);
}

TEST_F(ListPages, UpFromTheTopGoesHome) {
    program.get("/list?path=/");
    http_answer page = program.get("/list?action=up", list_referer);
    EXPECT_NE(page.body.find("<title>Quillstream - Accueil</title>"), std::string::npos);
    page = program.get("/list");
    EXPECT_NE(page.body.find("<title>Quillstream - Accueil</title>"), std::string::npos);
}

// A film picked within five seconds of a menu page that showed the skin's
// background: the page was drawn by the program's copy of the core and the
// film is played by the folder browser's. The picture's pending stop is the
// program's one pending stop, so the film's play cancels it. The program's
// stop sends a stop still pending at once, so no waiting for the five seconds
// tells whether it was cancelled.
TEST(BackgroundStop, FilmPickedThroughTheFolderBrowserIsNotStoppedByTheMenusPicture) {
    // A machine too slow to pick the film within the five seconds shows
    // nothing (the picture's time ran out first): it tries again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fake_http_server vlc;
        vlc.on_sequence("/status.html",
                        {fake_response(200, "<media></media>"), fake_response(200, "<media>background</media>")});
        vlc.on("/position.html", fake_response(200, "<first>4</first><current>4</current><last>4</last>"));
        vlc.set_fallback(fake_response(200, ""));
        staged_program program;
        std::string media = make_media_tree(program.folder);
        program.folder.write("Quillstream.xml",
                             "<Quillstream><Appearance><Background>1</Background></Appearance>"
                             "<VLC><Path>/nonexistent/vlc</Path><HttpPassword>secret</HttpPassword></VLC>"
                             "</Quillstream>");
        ASSERT_TRUE(program.start({{"QS_VLC_HTTP_PORT", std::to_string(vlc.port())}}));
        auto commands = [&vlc] {
            std::vector<std::string> out;
            for (const auto& r : vlc.requests())
                if (r.path() == "/control.html") out.push_back(r.query());
            return out;
        };

        ASSERT_EQ(program.get("/skin/home.tpl").status, 200);
        // The page does not wait for the picture.
        ASSERT_TRUE(eventually([&] { return commands().size() == 3u; })) << "the background picture was played";
        std::string digit = number_of(program.get("/list?path=" + url_encode(media + "Films/")).body, "film.avi");
        ASSERT_FALSE(digit.empty());
        EXPECT_EQ(program.get("/list?numkey=" + digit, list_referer).status, 200);
        ASSERT_TRUE(program.stop());

        const std::vector<std::string> sent = commands();
        ASSERT_GE(sent.size(), 6u) << "the film was played";
        const auto film = std::find(sent.begin() + 3, sent.end(), "control=empty");
        ASSERT_NE(film, sent.end()) << "the film was played";
        const auto stop = std::find(sent.begin(), sent.end(), "control=stop");
        if (stop < film) continue;  // the picture's five seconds ran out before the film came
        EXPECT_EQ(stop, sent.end()) << "the film was stopped";
        return;
    }
    FAIL() << "each time, the picture's five seconds ran out before the film came";
}

// The main road on a real VLC: list a folder, press the digit of a video, and
// the status page shows its name and how far it played.
TEST(BrowseAndPlay, DigitKeyPlaysAVideoAndStatusFollowsIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses root: run as user quillstream (scripts/test.sh does)";
    if (!std::filesystem::exists("/usr/bin/vlc")) GTEST_SKIP() << "no VLC";
    staged_program program;
    std::string media = make_media_tree(program.folder);
    ASSERT_TRUE(program.start_with_real_vlc());

    http_answer page = program.get("/list?path=" + url_encode(media + "Films/"));
    std::string digit = number_of(page.body, "film.avi");
    ASSERT_FALSE(digit.empty()) << page.body;
    http_answer played = program.get("/list?numkey=" + digit, list_referer);
    EXPECT_EQ(played.status, 200) << played.head;

    std::string status;
    auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
        status = program.get("/status?NoMediaUrl=/skin/home.tpl&StatusUrl=/skin/status.tpl").body;
        if (status.find("%</td>") != std::string::npos && status.find("0:00:00</td>") == std::string::npos) break;
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_NE(status.find("<title>Quillstream - Lecture en cours</title>"), std::string::npos) << status;
    // The playlist names the item after the file, without its extension.
    EXPECT_NE(status.find("En lecture :<br>film<br>Lecture</p>"), std::string::npos) << status;
    EXPECT_NE(status.find("<td align=right>0:00:20</td>"), std::string::npos) << "the film's length";
    EXPECT_EQ(status.find("<td align=left>0:00:00</td>"), std::string::npos) << "time went on";
}

}  // namespace
}  // namespace qs::test

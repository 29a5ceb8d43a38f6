// /cdda through the whole program: reached from the home page, a drive the
// scan does not find gets the no-CD page, and every page /cdda shows fits
// the box's screen (the album and choice pages, made here on disc images,
// are shown by the program as static files).
#include <gtest/gtest.h>

#include <filesystem>

#include "cdda_request.h"
#include "disc_toc.h"
#include "support/cd_database.h"
#include "support/cd_image.h"
#include "support/fake_http_server.h"
#include "support/headless_chromium.h"
#include "support/page_engine_folder.h"
#include "support/plugin_play_folder.h"
#include "support/staged_program.h"

namespace qs::test {
namespace {

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A page /cdda answers with these drives, made in a folder of its own.
std::string cdda_page(const std::string& uri, const std::vector<std::pair<std::string, std::string>>& discs) {
    plugin_play_folder folder;
    fake_http_server cddb;
    std::vector<cd_album_entry> albums;
    std::vector<std::string> drives;
    for (size_t i = 0; i < discs.size(); ++i) {
        // Each disc a track longer than the one before: ids differ.
        std::vector<image_track> tracks{{"0:02:00"}};
        for (size_t t = 0; t <= i; ++t) tracks.push_back({"0:" + std::to_string(10 + 5 * t) + ":00"});
        drives.push_back(make_cd_image(folder.dir, discs[i].first + "/disc", tracks, "1:02:00"));
        disc_id id = 0;
        EXPECT_TRUE(get_disc_id(id, drives.back()));
        albums.push_back({id, discs[i].second, {"Un", "Deux"}});
    }
    serve_cd_albums(cddb, albums);
    return request_page_from([&](http_request& r) { audiodisc::handle_cdda_request(r, drives, {}); }, uri).body();
}

TEST(CddaProgram, HomeLeadsToTheCdPageAndEveryCdPageFitsTheScreen) {
    fake_http_server vlc;
    staged_program program;
    ASSERT_TRUE(program.start_with_fake_vlc(vlc.port()));
    EXPECT_TRUE(holds(program.get("/skin/home.tpl").body, "href=\"/cdda\""));

    const std::string no_cd = "/cdda?%2Fnowhere%0D%0A%3Cx%3E";
    http_answer page = program.get(no_cd);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(holds(page.body, "<p align=center>Pas de CD Audio trouvé</p>"
                                 "<p align=center><a focused href=/list?>Retour</a></p>"))
        << page.body;
    EXPECT_EQ(program.get("/list?").status, 200);

    const std::string long_name = "Un album au titre vraiment très long, pour voir si l'écran le montre";
    std::string album = cdda_page("/cdda", {{"cd", "Les Musiciens de la nuit / " + long_name}});
    ASSERT_TRUE(holds(album, "Guide")) << album;
    std::string choice = cdda_page("/cdda", {{"lecteur 1", "A / " + long_name},
                                             {"lecteur 2", "B / " + long_name},
                                             {"lecteur 3", "C / " + long_name}});
    ASSERT_TRUE(holds(choice, "Plusieurs CD Audio")) << choice;
    program.folder.write("skins/album.html", album);
    program.folder.write("skins/choice.html", choice);

    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed";
    const std::string base = "http://127.0.0.1:" + std::to_string(program.port());
    for (const std::string& uri :
         {no_cd, std::string("/skins/album.html"), std::string("/skins/choice.html"), std::string("/skin/home.tpl")}) {
        EXPECT_TRUE(fits_tv_screen(base, program.folder.path(), uri));
    }
}

}  // namespace
}  // namespace qs::test

// The default skin's home page on a fresh install (no favourites), through
// the whole program: the special folders and the drives lead to every folder
// of the PC, and the clock shows.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/fake_http_server.h"
#include "support/staged_program.h"
#include "support/temp_folder.h"

namespace qs::test {
namespace {

TEST(HomePage, FreshInstallReachesEveryFolderFromTheHomePage) {
    temp_folder home;
    home.make_dir("Musique");
    home.write(".config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Musique\"\n");
    fake_http_server vlc;
    staged_program program;
    ASSERT_TRUE(program.start_with_fake_vlc(
        vlc.port(), {{"HOME", home.path()}, {"XDG_CONFIG_HOME", home.path(".config")}}));

    http_answer page = program.get("/skin/home.tpl");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<a href=\"/list?path=/\">/</a>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<a href=\"/list?path=" + home.path() + "/Musique\">"), std::string::npos)
        << page.body;
    EXPECT_TRUE(std::regex_search(page.body, std::regex(">[0-2][0-9]:[0-5][0-9]<"))) << "the clock";

    std::set<std::string> folders;
    static const std::regex folder_link("href=\"(/list\\?path=[^\"]+)\"");
    for (std::sregex_iterator it(page.body.begin(), page.body.end(), folder_link), end; it != end; ++it)
        folders.insert((*it)[1]);
    for (const auto& link : folders) {
        http_answer listing = program.get(link);
        EXPECT_EQ(listing.status, 200) << link;
        EXPECT_NE(listing.body.find("<title>Quillstream - Dossiers</title>"), std::string::npos) << link;
    }
}

}  // namespace
}  // namespace qs::test

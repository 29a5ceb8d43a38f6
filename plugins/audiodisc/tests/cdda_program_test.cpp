// /cdda through the whole program: reached from the home page, and a drive
// the scan does not find answers the no-CD page, whose link leads back to
// the folders.
#include <gtest/gtest.h>

#include "support/fake_http_server.h"
#include "support/staged_program.h"

namespace qs::test {
namespace {

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CddaProgram, HomeLeadsToTheCdPageAndADriveNoScanFoundGetsTheNoCdPage) {
    fake_http_server vlc;
    staged_program program;
    ASSERT_TRUE(program.start_with_fake_vlc(vlc.port()));
    EXPECT_TRUE(holds(program.get("/skin/home.tpl").body, "href=\"/cdda\""));

    http_answer page = program.get("/cdda?%2Fnowhere%0D%0A%3Cx%3E");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(holds(page.body, "<p align=center>Pas de CD Audio trouvé</p>"
                                 "<p align=center><a focused href=/list?>Retour</a></p>"))
        << page.body;
    EXPECT_EQ(program.get("/list?").status, 200);
}

}  // namespace
}  // namespace qs::test

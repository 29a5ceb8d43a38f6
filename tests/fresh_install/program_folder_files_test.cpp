// What the box may fetch from the program folder, through the staged program:
// the skins and the plug-ins' templates and pictures; never the program, its
// libraries, the settings, the user's lists or the log.
#include <gtest/gtest.h>

#include "support/staged_program.h"

namespace qs::test {
namespace {

TEST(ProgramFolderFiles, OnlyTheBoxsFilesAreServed) {
    staged_program program;
    program.folder.write("Favorites.xml",
                         "<Quillstream><Favorites><Favorite Title=\"t\" Path=\"/private\" Image=\"\"/></Favorites>"
                         "</Quillstream>");
    program.folder.write("bookmarks.xml", "<Quillstream><Bookmarks/></Quillstream>");
    program.folder.write("plugins/meteo/meteo.xml", "<Quillstream><Meteo><Dpt>38</Dpt></Meteo></Quillstream>");
    ASSERT_TRUE(program.start());
    struct row {
        const char* uri;
        int status;
    };
    const row table[] = {
        {"/Quillstream", 404},
        {"/plugins/base/qs_folderview.so", 404},
        {"/plugins/meteo/qs_weather.so", 404},
        {"/Quillstream.xml", 404},
        {"/Favorites.xml", 404},
        {"/bookmarks.xml", 404},
        {"/Quillstream.log", 404},
        {"/plugins/meteo/meteo.xml", 404},
        {"/http_vlc/status.html", 404},
        {"/skins/default/../../Quillstream", 404},
        {"/skins/default/images/folder.gif", 200},
        {"/skins/default/background.jpg", 200},
        {"/skin/images/folder.gif", 200},
        {"/plugins/meteo/im_meteo/meteo.gif", 200},
        {"/plugins/guidetele/guidetele.tpl", 200},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.uri);
        http_answer answer = program.get(r.uri);
        EXPECT_EQ(answer.status, r.status);
        if (r.status == 404) {
            EXPECT_EQ(answer.body.find("\x7f" "ELF"), std::string::npos);
            EXPECT_EQ(answer.body.find("<Quillstream>"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace qs::test

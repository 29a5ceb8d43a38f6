// The SpecialFolders and DrivesList tags, on a crafted home folder and a
// mounts file of the tests' own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/stream.h"
#include "basics_tags.h"
#include "pages/plugin_host.h"
#include "program/builtin_pages.h"
#include "pages/template_engine.h"
#include "server/http_request.h"
#include "support/page_engine_folder.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace qs::test {
namespace {

// A home folder whose user-dirs.dirs names four folders: videos (there),
// music (there, with a name that could break a link or a page), pictures
// (the home folder itself) and documents (not there).
class SpecialFolders : public ::testing::Test {
protected:
    void SetUp() override {
        home.make_dir("Vidéos");
        home.make_dir("Mu\"s<ic> 50% & co+");
        home.write(".config/user-dirs.dirs",
                   "XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n"
                   "XDG_MUSIC_DIR=\"$HOME/Mu\\\"s<ic> 50% & co+\"\n"
                   "XDG_PICTURES_DIR=\"$HOME/\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n");
    }

    temp_folder home;
    scoped_env home_env{"HOME", home.path()};
    scoped_env config_env{"XDG_CONFIG_HOME", home.path(".config")};
};

// The folders' paths are encoded; the skin's texts are written as the skin
// wrote them, its entities included (escaped again, "Mu&quot;sique" would
// show as Mu&quot;sique).
TEST_F(SpecialFolders, OnlyExistingFoldersOtherThanHomeGiveEncodedLinks) {
    std::string html = basics::render_basics_tag(
        "<content Type='SpecialFolders' MyVideo='Vidéos' MyMusic='Mu&quot;sique <b>' MyPictures='Images' "
        "MyDocuments='Documents' FolderUrl='/list?x=1&amp;path='>");
    EXPECT_EQ(html, "<p><a href=\"/list?x=1&amp;path=" + home.path() + "/Vid%C3%A9os\">Vidéos</a><br>\n"
                    "<a href=\"/list?x=1&amp;path=" + home.path() +
                        "/Mu%22s%3Cic%3E%2050%25%20%26%20co%2B\">Mu&quot;sique <b></a><br>\n"
                    "</p>");
}

TEST_F(SpecialFolders, LinksOnlyTheFoldersTheTagNames) {
    EXPECT_EQ(basics::render_basics_tag("<content Type='SpecialFolders' FolderUrl='/list?path='>"), "<p></p>");
    EXPECT_EQ(basics::render_basics_tag("<content Type='SpecialFolders' MyMusic='Musique' FolderUrl='/l?p='>"),
              "<p><a href=\"/l?p=" + home.path() + "/Mu%22s%3Cic%3E%2050%25%20%26%20co%2B\">Musique</a><br>\n</p>");
}

TEST(SpecialFoldersWithoutSettings, GiveNoLine) {
    temp_folder home;
    scoped_env home_env("HOME", home.path());
    scoped_env config_env("XDG_CONFIG_HOME", home.path(".config"));
    EXPECT_EQ(basics::render_basics_tag("<content Type='SpecialFolders' MyVideo='V' MyMusic='M' FolderUrl='/l?p='>"),
              "<p></p>");
}

// "/" (from the mounts file's own root line), four volumes, and the pseudo
// file systems left out.
class DrivesList : public ::testing::Test {
protected:
    std::string render(const std::string& columns_attribute) {
        return basics::render_basics_tag("<content Type='DrivesList' FolderUrl='/list?path=' " + columns_attribute +
                                             ">",
                                         mounts);
    }

    temp_folder dir;
    std::string mounts = dir.write("mounts",
                                   "proc /proc proc rw 0 0\n"
                                   "/dev/sda1 / ext4 rw 0 0\n"
                                   "/dev/sdb1 /media/usb ext4 rw 0 0\n"
                                   "tmpfs /run tmpfs rw 0 0\n"
                                   "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                                   "nas:/share /mnt/nas nfs4 rw 0 0\n"
                                   "/dev/sdc1 /media/a\\040b<c&\"d vfat rw 0 0\n");
};

// Cells per row; -1 when the rows do not open and close in turn.
std::vector<int> row_sizes(const std::string& html) {
    std::vector<int> rows;
    size_t at = 0;
    while ((at = html.find("<tr>", at)) != std::string::npos) {
        size_t end = html.find("</tr>", at);
        size_t next = html.find("<tr>", at + 4);
        if (end == std::string::npos || (next != std::string::npos && next < end)) return {-1};
        int cells = 0;
        for (size_t cell = html.find("<td", at); cell != std::string::npos && cell < end;
             cell = html.find("<td", cell + 3))
            ++cells;
        rows.push_back(cells);
        at = end;
    }
    return rows;
}

TEST_F(DrivesList, RootAndMountedVolumesWithEncodedLinksAndEscapedNames) {
    EXPECT_EQ(render(""),
              "<table><tr><td width=50 valign=top><a href=\"/list?path=/\">/</a></td>\n"
              "<td width=50 valign=top><a href=\"/list?path=/media/usb/\">usb</a></td>\n"
              "<td width=50 valign=top><a href=\"/list?path=/media/cdrom/\">cdrom</a></td>\n"
              "</tr><tr><td width=50 valign=top><a href=\"/list?path=/mnt/nas/\">nas</a></td>\n"
              "<td width=50 valign=top><a href=\"/list?path=/media/a%20b%3Cc%26%22d/\">"
              "a b&lt;c&amp;&quot;d</a></td>\n"
              "</tr></table>");
}

TEST_F(DrivesList, ColumnsFillRowsAndCloseTheLastOne) {
    const struct {
        const char* attribute;
        std::vector<int> rows;
    } cases[] = {
        {"", {3, 2}},
        {"DrivesColumns='3'", {3, 2}},
        {"DrivesColumns='2'", {2, 2, 1}},
        {"DrivesColumns='5'", {5}},
        {"DrivesColumns='7'", {5}},
        {"DrivesColumns='1'", {1, 1, 1, 1, 1}},
        {"DrivesColumns='0'", {3, 2}},
        {"DrivesColumns='-2'", {3, 2}},
        {"DrivesColumns='x'", {3, 2}},
        {"DrivesColumns='2x'", {3, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(row_sizes(render(c.attribute)), c.rows) << c.attribute;
}

TEST_F(DrivesList, OtherTypesAndOtherCasesRenderNothing) {
    for (const char* tag : {"<content Type='drivesList'>", "<content Type='specialfolders' MyMusic='M'>",
                            "<content Type='Clock'>", "<content>"})
        EXPECT_EQ(basics::render_basics_tag(tag, mounts), "") << tag;
}

// Through the plug-in library, loaded as a page loads it: the host finds the
// type in any case, the plug-in answers only its own spelling.
TEST(BasicsPlugin, PageGetsTheDrivesOfThisMachine) {
    page_engine_folder folder;
    folder.add_staged_plugin("basics", "qs_basics.so");
    load_plugins(builtin_pages());
    folder.dir.write("page.tpl",
                     "<content Type='DrivesList' FolderUrl='/list?path='>\n[<content Type='driveslist'>]");
    outmemory out;
    http_request request(nullptr, &out, ipaddress{});
    request.uri = "/page";
    render_template_file(request, "page.tpl");
    EXPECT_EQ(out.text().rfind("<table><tr><td width=50 valign=top><a href=\"/list?path=/\">/</a></td>\n", 0), 0u)
        << out.text();
    EXPECT_NE(out.text().find("</table>[]\n"), std::string::npos) << out.text();
}

}  // namespace
}  // namespace qs::test

// Skin folder, template and background choice on a real program folder.

#include <gtest/gtest.h>

#include "support/current_folder.h"
#include "support/temp_folder.h"
#include "util/settings.h"
#include "util/skin.h"

using qs::test::temp_folder;

namespace {

// A program folder made the current folder for the test.
class SkinFolders : public ::testing::Test {
protected:
    // Every test starts from this tree. It has a default skin, a blue skin with two background
    // candidates whose names differ in case and extension, a plain file under skins that must not
    // count as a skin, and a plug-in folder with its own templates.
    void SetUp() override {
        dir.write("skins/default/list.tpl", "default list");
        dir.write("skins/blue/list.tpl", "blue list");
        dir.write("skins/blue/Background.JPG", "j");
        dir.write("skins/blue/background.gif", "g");
        dir.write("skins/afile", "not a folder");
        dir.write("plugins/meteo/meteo.tpl", "plugin template");
        dir.write("plugins/meteo/list.tpl", "plugin list");
    }
    // Writes one key of the Appearance section to qs::settings_file, which the skin functions then
    // read from the current folder.
    void set(const std::string& key, const std::string& value) {
        qs::write_setting(qs::settings_file, "Appearance", key, value);
    }

    // Members are built in declaration order, so the folder exists before inside makes it current,
    // and inside is destroyed before dir.
    temp_folder dir;
    qs::test::scoped_current_folder inside{dir.path()};
};

}  // namespace

TEST_F(SkinFolders, MissingOrWrongSkinFallsBackToDefault) {
    EXPECT_EQ(qs::get_skin_dir(), "skins/default/");  // no settings file
    set("Skin", "blue");
    EXPECT_EQ(qs::get_skin_dir(), "skins/blue/");
    // Each name fails in its own way: no such folder, a file rather than a folder, and an empty
    // name; each must give the default skin.
    for (const char* skin : {"nosuch", "afile", ""}) {
        set("Skin", skin);
        EXPECT_EQ(qs::get_skin_dir(), "skins/default/") << skin;
    }
}

TEST_F(SkinFolders, SkinMarkerGivesTheFolderWithoutADoubledSlash) {
    set("Skin", "blue");
    struct marker_case {
        const char* text;
        const char* prefix;
        const char* expected;
    };
    // Traced: "$skinimages/a.gif" with prefix "/" gives "/skins/blue/images/a.gif". The marker
    // itself brings the trailing slash, and a '/' written right after it is absorbed, not doubled.
    // The marker is matched with case.
    const marker_case cases[] = {
        {"$skin/images/a.gif", "/", "/skins/blue/images/a.gif"},
        {"$skinimages/a.gif", "/", "/skins/blue/images/a.gif"},
        {"<a href=\"$skin\">", "/", "<a href=\"/skins/blue/\">"},
        {"$skin/a $skin/b$skin", "/", "/skins/blue/a /skins/blue/b/skins/blue/"},
        {"$skin/images/bookmarks.gif", "", "skins/blue/images/bookmarks.gif"},
        {"no marker", "/", "no marker"},
        {"$Skin/x", "/", "$Skin/x"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        qs::replace_skin_marker(text, c.prefix);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST_F(SkinFolders, TemplateFromSkinThenPluginThenDefault) {
    set("Skin", "blue");
    // Lookup order is the current skin, then the named plug-in's folder, then the default skin.
    // When nothing is found, the default skin's path is still returned.
    EXPECT_EQ(qs::get_best_template_file("list.tpl", "meteo"), "skins/blue/list.tpl");
    EXPECT_EQ(qs::get_best_template_file("meteo.tpl", "meteo"), "plugins/meteo/meteo.tpl");
    EXPECT_EQ(qs::get_best_template_file("meteo.tpl", ""), "skins/default/meteo.tpl");
    EXPECT_EQ(qs::get_best_template_file("none.tpl", "meteo"), "skins/default/none.tpl");
    // The plug-in's own template wins over the default skin's, unless the
    // default skin is the current one.
    dir.write("skins/default/meteo.tpl", "default meteo");
    EXPECT_EQ(qs::get_best_template_file("meteo.tpl", "meteo"), "plugins/meteo/meteo.tpl");
    set("Skin", "default");
    EXPECT_EQ(qs::get_best_template_file("meteo.tpl", "meteo"), "skins/default/meteo.tpl");
}

TEST_F(SkinFolders, BackgroundIsFirstMatchInCaseFreeOrder) {
    set("Skin", "blue");
    // Compared without case, background.gif sorts before Background.JPG, so it is the first match.
    EXPECT_EQ(qs::get_skin_background(), "background.gif");
    // With no Background key the background is on; each of these values, even "1" behind a blank,
    // turns it off.
    for (const char* off : {"0", "yes", " 1"}) {
        set("Background", off);
        EXPECT_EQ(qs::get_skin_background(), "") << off;
    }
    set("Background", "1");
    dir.write("skins/blue/Abackground.png", "a");
    EXPECT_EQ(qs::get_skin_background(), "Abackground.png");
}

TEST_F(SkinFolders, BackgroundNeedsTheDotAndIgnoresFoldersAndHiddenFiles) {
    // No settings file exists here, so the default skin is searched; none of these three names may
    // match.
    dir.write("skins/default/background", "no dot");
    dir.make_dir("skins/default/a_background.d");
    dir.write("skins/default/.background.png", "hidden");
    EXPECT_EQ(qs::get_skin_background(), "");
    dir.write("skins/default/my_background.gif", "m");
    EXPECT_EQ(qs::get_skin_background(), "my_background.gif");
}

// One favourite's dialog and its three pickers for the path.
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "exact_text.h"
#include "favorite_dlg.h"
#include "folder_picker.h"
#include "plugins_dlg.h"
#include "tray_fixture.h"

namespace qs::test {
namespace {

// Fixture over tray_folder, with helpers that reach into the pickers the dialog opens and check
// all three fields of a favourite at once.
class FavoriteDialog : public tray_folder {
protected:
    // Where the user types a name in Qt's own file dialog.
    static QLineEdit& file_name_field(QFileDialog& picker) {
        auto* field = picker.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Throwing stops the answer at once, since there is no field to fill.
        if (!field) throw std::runtime_error("the file dialog has no name field");
        return *field;
    }
    // The picker's line showing that text; null, and the test fails, without one.
    static QListWidgetItem* line_named(folder_picker& picker, const std::string& text) {
        QList<QListWidgetItem*> found = picker.list()->findItems(QString::fromStdString(text), Qt::MatchExactly);
        if (found.isEmpty()) ADD_FAILURE() << "the picker shows no " << text;
        // Returning null lets the caller skip acting on a missing line, as the folder test does.
        return found.isEmpty() ? nullptr : found.first();
    }
    static void expect_entry(const favorite_entry& entry, const std::string& title, const std::string& path,
                             const std::string& image) {
        EXPECT_EQ(entry.title, title);
        EXPECT_EQ(entry.path, path);
        EXPECT_EQ(entry.image, image);
    }
};

TEST_F(FavoriteDialog, ChoosingAPluginPageMakesAnUrlPathAndKeepsTheImage) {
    load_every_test_plugin();
    CFavoriteDlg dialog({"Ancien", "/old/", "/i/old.gif"});
    // The answer is set up before the click because the page list runs modally inside that click.
    answer_next_dialog<CPluginsDlg>([](CPluginsDlg& pages) {
        pages.list()->setCurrentItem(pages.list()->findItems("Favoris", Qt::MatchExactly).first());
        pages.accept();
    });
    dialog.plugin_button()->click();
    // The page's title becomes the favourite's title, the path becomes "url:/favedit", and the old
    // image stays.
    expect_entry(dialog.favorite(), "Favoris", "url:/favedit", "/i/old.gif");

    // A cancelled page list leaves the favourite as the first pick made it.
    answer_next_dialog<CPluginsDlg>([](CPluginsDlg& pages) { pages.reject(); });
    dialog.OnChoosePlugin();
    expect_entry(dialog.favorite(), "Favoris", "url:/favedit", "/i/old.gif");
}

// What the favourites file cannot keep as it is (a NUL, a control
// character) is refused at OK, with the reason.
TEST_F(FavoriteDialog, OkRefusesWhatTheFileCannotKeepAndSaysWhy) {
    // The NUL is built with an explicit length of 3, since a plain literal would end at it. The
    // second entry hides a control character in the image instead.
    for (const favorite_entry& entry : {favorite_entry{std::string("a\0b", 3), "/p", ""},
                                        favorite_entry{"t", "/p", "/i\x01.gif"}}) {
        CFavoriteDlg dialog(entry);
        dialog.show();
        std::string message = message_at_ok(dialog);
        // rfind from position 0 can only match at the start, so this checks that the message opens
        // with that text.
        EXPECT_EQ(message.rfind("Ce favori contient un caractère nul", 0), 0u) << message;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // A tab and a line feed are kept.
    CFavoriteDlg dialog({"a\tb", "/media/deux\nlignes/", ""});
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FavoriteDialog, FilePickerOpensInAFolderOrOnTheFile) {
    std::string folder = dir.make_dir("media/Films");
    std::string film = dir.write("media/Films/a & c.avi", "x");
    // An existing folder opens in itself and an existing file is preselected. A path that does not
    // exist is still offered as a file, and an empty path gives neither.
    struct {
        std::string path, folder, file;
    } cases[] = {
        {folder, folder, ""},
        {film, "", film},
        {"/nowhere/x.avi", "", "/nowhere/x.avi"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        file_picker_start start = file_picker_start_for(c.path);
        EXPECT_EQ(start.folder, c.folder) << c.path;
        EXPECT_EQ(start.file, c.file) << c.path;
    }

    CFavoriteDlg dialog({"Films", folder, ""});
    std::string opened_in;
    answer_next_dialog<QFileDialog>([&](QFileDialog& picker) {
        opened_in = picker.directory().absolutePath().toStdString();
        // The name is typed relative to the folder the picker opened in; the space and ampersand
        // must pass through unchanged.
        file_name_field(picker).setText(QStringLiteral("a & c.avi"));
        static_cast<QDialog&>(picker).accept();
    });
    dialog.file_button()->click();
    EXPECT_EQ(opened_in, folder);
    expect_entry(dialog.favorite(), "Films", film, "");

    std::string preselected;
    answer_next_dialog<QFileDialog>([&](QFileDialog& picker) {
        preselected = picker.directory().absolutePath().toStdString() + "/" +
                      file_name_field(picker).text().toStdString();
        // The picker reopens on the file it just chose, and cancelling keeps the path.
        picker.reject();
    });
    dialog.OnBrowseFile();
    EXPECT_EQ(preselected, film);
    expect_entry(dialog.favorite(), "Films", film, "");
}

TEST_F(FavoriteDialog, FolderPickerReplacesThePathOnlyWhenAFolderIsChosen) {
    std::string start = dir.make_dir("media");
    std::string chosen = dir.make_dir("media/Séries & co");
    dir.make_dir("media/Séries & co/Saison 1");
    CFavoriteDlg dialog({"Séries", start, ""});

    std::string title;
    answer_next_dialog<folder_picker>([&](folder_picker& picker) {
        title = picker.windowTitle().toStdString();
        picker.reject();
    });
    // Cancelling leaves the path as it was.
    dialog.OnBrowseFolder();
    EXPECT_EQ(title, browse_folder_title);
    EXPECT_EQ(dialog.favorite().path, start);

    // Opened where the path is; a folder opened with its line and chosen
    // as it is shown.
    std::string opened_in;
    answer_next_dialog<folder_picker>([&](folder_picker& picker) {
        opened_in = picker.shown_folder();
        if (QListWidgetItem* line = line_named(picker, "Séries & co/")) emit picker.list()->itemActivated(line);
        picker.accept();
    });
    dialog.folder_button()->click();
    // The picker shows its folder with a trailing '/', while the chosen path is stored without
    // one.
    EXPECT_EQ(opened_in, start + "/");
    // The Saison 1 subfolder is never opened, so the folder chosen is the one that was activated.
    expect_entry(dialog.favorite(), "Séries", chosen, "");
}

// A folder whose name is not UTF-8 is listed as the box lists it, and once
// it is chosen the favourite keeps its bytes.
TEST_F(FavoriteDialog, FolderPickerListsNamesThatAreNotUtf8AndTheFavouriteKeepsTheirBytes) {
    std::string start = dir.make_dir("media");
    // The folder name holds a byte that is not valid UTF-8 on its own.
    dir.make_dir("media/Vid\xE9os");
    CFavoriteDlg dialog({"Vidéos", start, ""});
    answer_next_dialog<folder_picker>([&](folder_picker& picker) {
        // The line is found by its shown text, which differs from the name's bytes on disk.
        picker.list()->setCurrentItem(line_named(picker, "Vidéos/"));
        picker.accept();
    });
    dialog.folder_button()->click();
    EXPECT_EQ(dialog.favorite().path, start + "/Vid\xE9os");
    // Such a byte is not a control character, so OK accepts it.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace qs::test

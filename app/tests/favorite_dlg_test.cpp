// One favourite's dialog and its three pickers for the path.
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "exact_text.h"
#include "favorite_dlg.h"
#include "plugins_dlg.h"
#include "tray_fixture.h"

namespace qs::test {
namespace {

class FavoriteDialog : public tray_folder {
protected:
    // Where the user types a name in Qt's own file dialog.
    static QLineEdit& file_name_field(QFileDialog& picker) {
        auto* field = picker.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!field) throw std::runtime_error("the file dialog has no name field");
        return *field;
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
    answer_next_dialog<CPluginsDlg>([](CPluginsDlg& pages) {
        pages.list()->setCurrentItem(pages.list()->findItems("Favoris", Qt::MatchExactly).first());
        pages.accept();
    });
    dialog.plugin_button()->click();
    expect_entry(dialog.favorite(), "Favoris", "url:/favedit", "/i/old.gif");

    answer_next_dialog<CPluginsDlg>([](CPluginsDlg& pages) { pages.reject(); });
    dialog.OnChoosePlugin();
    expect_entry(dialog.favorite(), "Favoris", "url:/favedit", "/i/old.gif");
}

// What the favourites file cannot keep as it is (a NUL, a control
// character, bytes that are not UTF-8) is refused at OK, with the reason.
TEST_F(FavoriteDialog, OkRefusesWhatTheFileCannotKeepAndSaysWhy) {
    for (const favorite_entry& entry : {favorite_entry{std::string("a\0b", 3), "/p", ""},
                                        favorite_entry{"t", "/media/\xE9t\xE9/", ""},
                                        favorite_entry{"t", "/p", "/i\x01.gif"}}) {
        CFavoriteDlg dialog(entry);
        dialog.show();
        std::string message = message_at_ok(dialog);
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
        picker.reject();
    });
    dialog.OnBrowseFile();
    EXPECT_EQ(preselected, film);
    expect_entry(dialog.favorite(), "Films", film, "");
}

TEST_F(FavoriteDialog, FolderPickerReplacesThePathOnlyWhenAFolderIsChosen) {
    std::string start = dir.make_dir("media");
    std::string chosen = dir.make_dir("media/Séries & co");
    CFavoriteDlg dialog({"Séries", start, ""});

    std::string title;
    answer_next_dialog<QFileDialog>([&](QFileDialog& picker) {
        title = picker.windowTitle().toStdString();
        picker.reject();
    });
    dialog.OnBrowseFolder();
    EXPECT_EQ(title, browse_folder_title);
    EXPECT_EQ(dialog.favorite().path, start);

    std::string opened_in;
    answer_next_dialog<QFileDialog>([&](QFileDialog& picker) {
        opened_in = picker.directory().absolutePath().toStdString();
        picker.setDirectory(shown_text(chosen));
        static_cast<QDialog&>(picker).accept();
    });
    dialog.folder_button()->click();
    EXPECT_EQ(opened_in, start);
    expect_entry(dialog.favorite(), "Séries", chosen, "");
}

}  // namespace
}  // namespace qs::test

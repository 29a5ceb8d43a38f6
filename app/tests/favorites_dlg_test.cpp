// The favourites editor against a real Favorites.xml: nothing is written
// before OK, and OK writes the rows in their order.
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "exact_text.h"
#include "favorite_dlg.h"
#include "favorites_dlg.h"
#include "tray_fixture.h"

namespace qs {

namespace test {
namespace {

// Fixture over tray_folder. Favourites are written and read back through the program's own
// functions, and edit dialogs are answered ahead of the click that opens them.
class FavoritesEditor : public tray_folder {
protected:
    void write_favorites(const favorite_list& list) { ASSERT_TRUE(save_favorites(list)); }
    favorite_list saved() const {
        favorite_list list;
        load_favorites_as_written(list);
        return list;
    }
    static std::vector<std::string> titles(const favorite_list& list) {
        std::vector<std::string> out;
        for (const auto& entry : list) out.push_back(entry.title);
        return out;
    }
    // The commands act on the current row, so this stands in for a user's click.
    static void select(CFavoritesDlg& editor, int row) {
        editor.list()->setCurrentItem(editor.list()->topLevelItem(row));
    }
    // Fills the next favourite dialog and presses OK.
    static void answer_favorite(const favorite_entry& entry) {
        // The entry is copied into the answer because the answer runs later, after this helper has
        // returned.
        answer_next_dialog<CFavoriteDlg>([entry](CFavoriteDlg& dialog) {
            dialog.title_edit()->set_bytes(entry.title);
            dialog.path_edit()->set_bytes(entry.path);
            dialog.image_edit()->set_bytes(entry.image);
            dialog.accept();
        });
    }

    // Rows with and without an image, and one whose path is a url: path.
    const favorite_list four = {{"Films", "/media/Films/", "/i/films.gif"},
                                {"Musique", "/media/Musique/", ""},
                                {"Photos", "/media/Photos/", "/i/photos.gif"},
                                {"Favoris", "url:/favedit", ""}};
};

TEST_F(FavoritesEditor, ShowsTheFileInOrderUnderItsThreeColumns) {
    // The second favourite has no Path or Image attribute, yet it still makes a row, with empty
    // cells.
    dir.write("Favorites.xml",
              "<Quillstream><Favorites><Favorite Title=\"Films\" Path=\"/media/Films/\" Image=\"/i/f.gif\"/>"
              "<Favorite Title=\"Sans chemin\"/></Favorites></Quillstream>");
    CFavoritesDlg editor;
    EXPECT_EQ(editor.windowTitle().toStdString(), "Favoris");
    QTreeWidgetItem* header = editor.list()->headerItem();
    EXPECT_EQ(header->text(0).toStdString() + "|" + header->text(1).toStdString() + "|" + header->text(2).toStdString(),
              "Titre|Chemin|Image");
    // The headers cannot be clicked, so the rows cannot be re-sorted and stay in the order OK will
    // write.
    EXPECT_FALSE(editor.list()->header()->sectionsClickable());
    ASSERT_EQ(editor.list()->topLevelItemCount(), 2);
    EXPECT_EQ(editor.list()->topLevelItem(0)->text(1).toStdString(), "/media/Films/");
    EXPECT_EQ(editor.list()->topLevelItem(1)->text(0).toStdString(), "Sans chemin");
    EXPECT_EQ(editor.list()->topLevelItem(1)->text(1).toStdString(), "");
}

TEST_F(FavoritesEditor, MovingTheThirdOfFourUpMovesItWholeAndOkWritesTheNewOrder) {
    write_favorites(four);
    CFavoritesDlg editor;
    select(editor, 2);
    editor.up_button()->click();
    // The moved row stays current at its new place.
    EXPECT_EQ(editor.list()->currentItem(), editor.list()->topLevelItem(1));
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Only the second and third rows swap.
    favorite_list expected = {four[0], four[2], four[1], four[3]};
    EXPECT_EQ(saved(), expected);
}

TEST_F(FavoritesEditor, UpOnTheFirstDownOnTheLastAndCommandsWithoutSelectionDoNothing) {
    write_favorites(four);
    CFavoritesDlg editor;
    editor.list()->clearSelection();
    editor.OnEdit();  // would open a dialog: the test would hang on it
    editor.OnDelete();
    editor.OnMoveUp();
    editor.OnMoveDown();
    // Up on the first row and Down on the last leave the order alone.
    select(editor, 0);
    editor.OnMoveUp();
    select(editor, 3);
    editor.OnMoveDown();
    EXPECT_EQ(editor.rows(), four);
}

TEST_F(FavoritesEditor, AddEditAndDeleteChangeOnlyTheRowsUntilOk) {
    write_favorites(four);
    // The file's bytes before editing, kept so that later reads can prove nothing was written.
    const std::string before = temp_folder::read(dir.path("Favorites.xml"));
    CFavoritesDlg editor;

    // Ampersands, quotes, angle brackets and a percent sign, which must come back from the XML
    // file unchanged.
    const favorite_entry added{"Tom & \"Jerry\" <b>", "/media/a&b/50% \"x\"/", "/i/<i>.gif"};
    answer_favorite(added);
    editor.add_button()->click();

    select(editor, 1);
    answer_next_dialog<CFavoriteDlg>([](CFavoriteDlg& dialog) {
        EXPECT_EQ(dialog.favorite().title, "Musique");
        EXPECT_EQ(dialog.favorite().path, "/media/Musique/");
        dialog.title_edit()->set_bytes("Ma musique");
        dialog.accept();
    });
    editor.edit_button()->click();

    select(editor, 2);
    // Row 2 is still Photos after the edit, so Photos is the row deleted.
    editor.delete_button()->click();
    // Nothing is written before OK.
    EXPECT_EQ(temp_folder::read(dir.path("Favorites.xml")), before);

    editor.accept();
    // The added row goes to the end; the edited row keeps its path and its empty image.
    favorite_list expected = {four[0], {"Ma musique", "/media/Musique/", ""}, four[3], added};
    EXPECT_EQ(saved(), expected);
}

TEST_F(FavoritesEditor, CancelledDialogsChangeNothingAndCancelWritesNothing) {
    write_favorites(four);
    const std::string before = temp_folder::read(dir.path("Favorites.xml"));
    CFavoritesDlg editor;
    answer_next_dialog<CFavoriteDlg>([](CFavoriteDlg& dialog) {
        dialog.title_edit()->set_bytes("ignored");
        dialog.reject();
    });
    editor.OnAdd();
    select(editor, 0);
    answer_next_dialog<CFavoriteDlg>([](CFavoriteDlg& dialog) {
        dialog.title_edit()->set_bytes("ignored");
        dialog.reject();
    });
    editor.OnEdit();
    EXPECT_EQ(editor.rows(), four);

    // The row leaves the list only; Cancel then writes nothing.
    editor.OnDelete();
    editor.reject();
    EXPECT_EQ(temp_folder::read(dir.path("Favorites.xml")), before);
}

TEST_F(FavoritesEditor, DeletingEveryRowWritesAnEmptyFavoritesElement) {
    write_favorites(four);
    CFavoritesDlg editor;
    while (editor.list()->topLevelItemCount() > 0) {
        select(editor, 0);
        editor.OnDelete();
    }
    editor.accept();
    // The file is compared byte for byte, down to the four-space indent and the self-closing
    // Favorites element.
    EXPECT_EQ(temp_folder::read(dir.path("Favorites.xml")), "<Quillstream>\n    <Favorites />\n</Quillstream>\n");
}

TEST_F(FavoritesEditor, AMissingFileOpensAnEmptyListAndOkCreatesIt) {
    // No Favorites.xml exists in the test folder, so the editor opens empty.
    CFavoritesDlg editor;
    EXPECT_EQ(editor.list()->topLevelItemCount(), 0);
    // AddItem adds the row without opening a dialog.
    editor.AddItem({"Films", "/media/Films/", ""});
    editor.accept();
    EXPECT_EQ(saved(), (favorite_list{{"Films", "/media/Films/", ""}}));
}

// A file written on Windows holds its 8-bit code page: those titles and
// paths show as the user wrote them, and OK writes back their bytes, so the
// paths still name the folders they named.
TEST_F(FavoritesEditor, AnOldEightBitFileShowsItsAccentsAndOkKeepsItsBytes) {
    dir.write("Favorites.xml",
              "<Quillstream><Favorites><Favorite Title=\"\xC9t\xE9 \x80\" Path=\"/media/\xE9t\xE9/\" Image=\"\"/>"
              "</Favorites></Quillstream>");
    CFavoritesDlg editor;
    ASSERT_EQ(editor.list()->topLevelItemCount(), 1);
    EXPECT_EQ(editor.list()->topLevelItem(0)->text(0).toStdString(), "Été €");
    EXPECT_EQ(editor.list()->topLevelItem(0)->text(1).toStdString(), "/media/été/");
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // The rows kept the file's bytes, not the decoded text shown on screen.
    EXPECT_EQ(saved(), (favorite_list{{"\xC9t\xE9 \x80", "/media/\xE9t\xE9/", ""}}));
}

// A row the file cannot keep (a control character another program wrote):
// OK names the row, selects it and writes nothing; once it is mended, OK
// writes every row.
TEST_F(FavoritesEditor, ARowTheFileCannotKeepIsNamedAndNothingIsWrittenUntilItIsMended) {
    // The character reference &#x1; puts a control character into the second title once the XML is
    // read.
    const std::string before =
        "<Quillstream><Favorites><Favorite Title=\"Films\" Path=\"/media/Films/\" Image=\"\"/>"
        "<Favorite Title=\"ete&#x1; 2023\" Path=\"/media/ete/\" Image=\"\"/></Favorites></Quillstream>";
    dir.write("Favorites.xml", before);
    CFavoritesDlg editor;
    editor.show();
    std::string message = message_at_ok(editor);
    EXPECT_NE(message.find("2023 » contient un caractère nul ou un caractère de contrôle"), std::string::npos)
        << message;
    EXPECT_TRUE(editor.isVisible());
    // The offending row is made current, so the edit that follows acts on it.
    EXPECT_EQ(editor.list()->currentItem(), editor.list()->topLevelItem(1));
    EXPECT_EQ(temp_folder::read(dir.path("Favorites.xml")), before);

    // The row is replaced with UTF-8 text through the edit dialog, answered before the button
    // opens it.
    answer_favorite({"\xC3\xA9t\xC3\xA9 2023", "/media/\xC3\xA9t\xC3\xA9/", ""});
    editor.edit_button()->click();
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(saved(), (favorite_list{{"Films", "/media/Films/", ""},
                                      {"\xC3\xA9t\xC3\xA9 2023", "/media/\xC3\xA9t\xC3\xA9/", ""}}));
}

TEST_F(FavoritesEditor, DoubleClickEditsTheRowAndBesideTheRowsAddsOne) {
    write_favorites(four);
    CFavoritesDlg editor;
    editor.show();
    // Mouse events go to the viewport, since the rows are drawn there.
    QWidget* rows = editor.list()->viewport();
    QRect second = editor.list()->visualItemRect(editor.list()->topLevelItem(1));

    std::string edited;
    answer_next_dialog<CFavoriteDlg>([&](CFavoriteDlg& dialog) {
        edited = dialog.favorite().title;
        dialog.reject();
    });
    // A single click first selects the row, as a user's would, before the double-click.
    QTest::mouseClick(rows, Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(rows, Qt::LeftButton, {}, second.center());
    EXPECT_EQ(edited, "Musique");

    // Two pixels above the viewport's bottom, below the last of the four rows, so the double-click
    // hits no row.
    QPoint below(second.center().x(), rows->height() - 2);
    bool empty_dialog = false;
    answer_next_dialog<CFavoriteDlg>([&](CFavoriteDlg& dialog) {
        empty_dialog = dialog.favorite().title.empty() && dialog.favorite().path.empty();
        dialog.title_edit()->set_bytes("Nouveau");
        dialog.accept();
    });
    QTest::mouseClick(rows, Qt::LeftButton, {}, below);
    QTest::mouseDClick(rows, Qt::LeftButton, {}, below);
    EXPECT_TRUE(empty_dialog);
    // Four rows plus the one just added.
    EXPECT_EQ(editor.list()->topLevelItemCount(), 5);
}

// A save that fails must not look like one that worked: the user is told,
// and the rows stay in the open editor.
TEST_F(FavoritesEditor, AFailedSaveSaysSoAndKeepsTheEditorOpen) {
    dir.make_dir("Favorites.xml");  // a folder where the file should go
    CFavoritesDlg editor;
    editor.AddItem({"Films", "/media/Films/", ""});
    editor.show();
    const std::string message = message_at_ok(editor);
    // The message is matched only up to the opening parenthesis; the text inside it is not
    // checked.
    EXPECT_NE(message.find("Les favoris n'ont pas pu être enregistrés : Favorites.xml n'a pas pu être écrit ("),
              std::string::npos)
        << message;
    EXPECT_TRUE(editor.isVisible());
    // The added row is still in the editor after the failed save.
    EXPECT_EQ(editor.list()->topLevelItemCount(), 1);
}

}  // namespace
}  // namespace test
}  // namespace qs

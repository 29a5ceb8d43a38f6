#pragma once
// "Favoris": the list editor of the favourites the box shows. Nothing is
// written until OK, which replaces the whole favourites file.
#include <QDialog>
#include <string>

#include "util/favorites.h"

class QPushButton;
class QTreeWidget;

namespace qs {

class CFavoritesDlg : public QDialog {
public:
    explicit CFavoritesDlg(QWidget* parent = nullptr, std::string file = favorites_file);

    // Adds a row after the last one; returns its index.
    virtual int AddItem(const favorite_entry& entry);
    // Exchanges the row with the one `delta` rows away, which becomes selected.
    virtual void SwapItems(int row, int delta);

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnDblclkList();

    // OK: writes the rows to the favourites file and closes; when the file
    // cannot be written, or cannot keep a row as it is, the user is told and
    // the dialog stays open.
    void accept() override;

    favorite_list rows() const;
    QTreeWidget* list() const { return list_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* edit_button() const { return edit_; }
    QPushButton* delete_button() const { return delete_; }
    QPushButton* up_button() const { return up_; }
    QPushButton* down_button() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    int selected_row() const;
    favorite_entry row(int index) const;
    void set_row(int index, const favorite_entry& entry);

    std::string file_;
    QTreeWidget* list_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* up_;
    QPushButton* down_;
};

}  // namespace qs

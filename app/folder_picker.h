#pragma once
// The favourite dialog's folder picker. It lists folders as the box does:
// every folder, whatever bytes its name holds, shown with those that are not
// UTF-8 written \xHH, and the folder chosen is given back byte for byte (the
// favourite dialog then says whether the favourites file can keep it).
#include <QDialog>
#include <string>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace qs {

// Title of the folder picker.
extern const char* const browse_folder_title;

class folder_picker : public QDialog {
public:
    // Opens at `start` when it is a folder, else at its nearest folder, else
    // at the user's home folder.
    folder_picker(const std::string& start, QWidget* parent = nullptr);

    // The folder shown, or the one selected in it; no trailing '/' but for "/".
    std::string chosen_folder() const;
    // Shows that folder's folders.
    void open_folder(const std::string& folder);

    QListWidget* list() const { return list_; }
    const std::string& shown_folder() const { return folder_; }

private:
    void open_item(QListWidgetItem* item);

    std::string folder_;  // ends with '/'
    QLabel* where_;
    QListWidget* list_;
};

}  // namespace qs

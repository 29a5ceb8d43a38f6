#pragma once
// "Favori": one favourite's title, path and image, with pickers for the path:
// a folder, a file, or a page of a plug-in ("url:" and its link).
#include <QDialog>
#include <string>

#include "util/favorites.h"

class QPushButton;

namespace qs {

class exact_line_edit;

// Lets the user pick a folder, starting at `path`. True, with `path` replaced
// by the chosen folder, when one was chosen; false and `path` unchanged on
// cancel.
bool browse_for_folder(std::string& path, QWidget* owner);

// Where the file picker starts for a favourite's path: a folder opens there
// with no file named; anything else is named as the file to select.
struct file_picker_start {
    std::string folder;
    std::string file;
};
file_picker_start file_picker_start_for(const std::string& path);

class CFavoriteDlg : public QDialog {
public:
    explicit CFavoriteDlg(const favorite_entry& entry, QWidget* parent = nullptr);

    favorite_entry favorite() const;
    // OK: closes, unless the favourites file could not keep the fields as
    // they are; the user is then told why and the dialog stays open.
    void accept() override;

    void OnBrowseFolder();
    void OnBrowseFile();
    void OnChoosePlugin();

    exact_line_edit* title_edit() const { return title_; }
    exact_line_edit* path_edit() const { return path_; }
    exact_line_edit* image_edit() const { return image_; }
    QPushButton* folder_button() const { return folder_button_; }
    QPushButton* file_button() const { return file_button_; }
    QPushButton* plugin_button() const { return plugin_button_; }

private:
    void set_fields(const favorite_entry& entry);

    exact_line_edit* title_;
    exact_line_edit* path_;
    exact_line_edit* image_;
    QPushButton* folder_button_;
    QPushButton* file_button_;
    QPushButton* plugin_button_;
};

}  // namespace qs

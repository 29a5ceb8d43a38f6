/*
 * Implements a folder picker that works on raw path bytes. folder_ holds the folder shown, ending
 * in '/', and open_folder rebuilds the list from it. Activating an item opens that child or the
 * parent. chosen_folder joins folder_ with the selected item when the dialog closes. Each item
 * shows printable_text of its name and keeps the real bytes under name_role.
 */
#include "folder_picker.h"

#include <unistd.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "base/files.h"
#include "dialog_buttons.h"
#include "icons.h"
#include "platform/special_folders.h"
#include "util/text.h"

namespace qs {

const char* const browse_folder_title = "Choisissez un répertoire";

namespace {

// An item keeps the bytes of the folder's name beside the text it shows.
constexpr int name_role = Qt::UserRole;
constexpr const char* parent_name = "../";

std::string with_slash(std::string folder) {
    // An empty string becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string parent_of(const std::string& folder) {
    // Drops the trailing '/', then cuts after the last remaining one, so "/a/b/" gives "/a/". The
    // root has no "../" item, and start_folder stops at "/" before calling this.
    std::string parent = folder.substr(0, folder.size() - 1);
    return parent.substr(0, parent.rfind('/') + 1);
}

// The folder itself, else the nearest one above it, else the home folder.
std::string start_folder(const std::string& start) {
    // Relative or empty starts go straight to the home folder.
    if (!start.empty() && start.front() == '/') {
        // Walks up one level at a time: "/music/x.mp3" is tried as "/music/x.mp3/", then
        // "/music/". The walk stops at "/" when no level is a folder.
        for (std::string folder = with_slash(start);; folder = parent_of(folder)) {
            if (classify_path(folder) == path_folder) return folder;
            if (folder == "/") break;
        }
    }
    std::string home = get_home_folder();
    // "/" is the last resort when the home folder is not a folder.
    return classify_path(home) == path_folder ? with_slash(home) : "/";
}

}  // namespace

folder_picker::folder_picker(const std::string& start, QWidget* parent)
    : QDialog(parent), where_(new QLabel(this)), list_(new QListWidget(this)) {
    setWindowTitle(QString::fromUtf8(browse_folder_title));
    setWindowIcon(icons::program());
    where_->setTextFormat(Qt::PlainText);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { open_item(item); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where_);
    layout->addWidget(list_, 1);
    layout->addWidget(dialog_buttons(*this, true));
    resize(480, 400);
    open_folder(start_folder(start));
}

void folder_picker::open_folder(const std::string& folder) {
    folder_ = with_slash(folder);
    where_->setText(QString::fromStdString(printable_text(folder_)));
    list_->clear();
    // Listing a folder needs both read and search permission.
    const bool readable = ::access(folder_.c_str(), R_OK | X_OK) == 0;
    dir_list folders;
    if (readable) list_directory(folders, folder_, true, false);
    // "../" is put first unless this is the root or the listing already begins with it.
    if (folder_ != "/" && (folders.empty() || folders.front().name != parent_name))
        folders.insert(folders.begin(), dir_entry(parent_name, path_folder));
    for (const dir_entry& entry : folders) {
        auto* item = new QListWidgetItem(QString::fromStdString(printable_text(entry.name)), list_);
        item->setData(name_role, QByteArray::fromStdString(entry.name));
    }
    if (!readable) {
        auto* unreadable = new QListWidgetItem(QStringLiteral("Dossier illisible"), list_);
        // The notice has no flags and no name data, so it cannot be selected and open_item ignores
        // it.
        unreadable->setFlags(Qt::NoItemFlags);
    }
}

void folder_picker::open_item(QListWidgetItem* item) {
    if (item == nullptr) return;
    const std::string name = item->data(name_role).toByteArray().toStdString();
    if (name.empty()) return;
    open_folder(name == parent_name ? parent_of(folder_) : folder_ + name);
}

std::string folder_picker::chosen_folder() const {
    std::string chosen = folder_;
    QListWidgetItem* selected = list_->currentItem();
    // currentItem can stay set with nothing selected; only a real selection counts.
    if (selected != nullptr && selected->isSelected()) {
        const std::string name = selected->data(name_role).toByteArray().toStdString();
        if (!name.empty() && name != parent_name) chosen += name;
    }
    // Removes the trailing '/': "/home/" with nothing selected gives "/home", while "/" stays "/".
    if (chosen.size() > 1) chosen.pop_back();
    return chosen;
}

}  // namespace qs

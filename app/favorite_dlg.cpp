/*
 * Implements the dialog that edits one favourite, and two helpers that start its pickers. Each
 * field is an exact_line_edit, so untouched fields give back their original bytes. Each picker
 * reads all three fields through favorite(), replaces one or two of them, and writes all three
 * back with set_fields, which marks every field unmodified again. accept checks the result with
 * can_store_favorite before the dialog may close.
 */
#include "favorite_dlg.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/paths.h"
#include "dialog_buttons.h"
#include "exact_text.h"
#include "folder_picker.h"
#include "icons.h"
#include "plugins_dlg.h"

namespace qs {

namespace {

// decodeName and encodeName convert between file-name bytes and QString using Qt's file name
// encoding, for the QFileDialog.
QString file_name_text(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string file_name_bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QPushButton* icon_button(const QIcon& icon, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(icon, QString(), parent);
    button->setToolTip(tip);
    return button;
}

}  // namespace

bool browse_for_folder(std::string& path, QWidget* owner) {
    // On cancel, path is left as it was, because it is only assigned after the picker was
    // accepted.
    folder_picker picker(path, owner);
    if (picker.exec() != QDialog::Accepted) return false;
    path = picker.chosen_folder();
    return true;
}

file_picker_start file_picker_start_for(const std::string& path) {
    // An empty path yields two empty strings, so the file picker keeps its own start. A path
    // naming a folder opens there, and anything else, even a file that does not exist, is offered
    // as the file to select.
    if (!path.empty() && classify_path(path) == path_folder) return {path, ""};
    return {"", path};
}

CFavoriteDlg::CFavoriteDlg(const favorite_entry& entry, QWidget* parent)
    : QDialog(parent),
      title_(new exact_line_edit(this)),
      path_(new exact_line_edit(this)),
      image_(new exact_line_edit(this)),
      folder_button_(icon_button(icons::folder(), QStringLiteral("Choisir un répertoire"), this)),
      file_button_(icon_button(icons::file(), QStringLiteral("Choisir un fichier"), this)),
      plugin_button_(icon_button(icons::plugin(), QStringLiteral("Choisir une page d'extension"), this)) {
    setWindowTitle(QStringLiteral("Favori"));
    setWindowIcon(icons::program());

    auto* pickers = new QHBoxLayout;
    pickers->addWidget(folder_button_);
    pickers->addWidget(file_button_);
    pickers->addWidget(plugin_button_);
    pickers->addStretch();
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Titre"), this), 0, 0);
    fields->addWidget(title_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Chemin"), this), 1, 0);
    fields->addWidget(path_, 1, 1);
    fields->addLayout(pickers, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Image"), this), 3, 0);
    fields->addWidget(image_, 3, 1);

    QDialogButtonBox* buttons = dialog_buttons(*this, true);
    connect(folder_button_, &QPushButton::clicked, this, [this] { OnBrowseFolder(); });
    connect(file_button_, &QPushButton::clicked, this, [this] { OnBrowseFile(); });
    connect(plugin_button_, &QPushButton::clicked, this, [this] { OnChoosePlugin(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    resize(480, sizeHint().height());
    // Filled last, so the fields start unmodified and favorite() returns the entry's bytes
    // exactly.
    set_fields(entry);
}

favorite_entry CFavoriteDlg::favorite() const { return {title_->bytes(), path_->bytes(), image_->bytes()}; }

void CFavoriteDlg::accept() {
    if (!can_store_favorite(favorite())) {
        // unstorable_favorite_text finishes the sentence begun by "Ce favori ".
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Ce favori ") + QString::fromUtf8(unstorable_favorite_text));
        return;
    }
    QDialog::accept();
}

void CFavoriteDlg::set_fields(const favorite_entry& entry) {
    title_->set_bytes(entry.title);
    path_->set_bytes(entry.path);
    image_->set_bytes(entry.image);
}

void CFavoriteDlg::OnBrowseFolder() {
    favorite_entry entry = favorite();
    // Cancelling leaves every field as it was, typed text included, since set_fields is not
    // called.
    if (browse_for_folder(entry.path, this)) set_fields(entry);
}

void CFavoriteDlg::OnBrowseFile() {
    favorite_entry entry = favorite();
    file_picker_start start = file_picker_start_for(entry.path);
    QFileDialog picker(this);
    picker.setFileMode(QFileDialog::ExistingFile);
    picker.setNameFilter(QStringLiteral("Tous les fichiers (*)"));
    // The start folder and file are each optional; an empty one leaves the QFileDialog default in
    // place.
    if (!start.folder.empty()) picker.setDirectory(file_name_text(start.folder));
    if (!start.file.empty()) picker.selectFile(file_name_text(start.file));
    // An accepted dialog with no selected file is treated like a cancel.
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) return;
    entry.path = file_name_bytes(picker.selectedFiles().first());
    set_fields(entry);
}

void CFavoriteDlg::OnChoosePlugin() {
    favorite_entry entry = favorite();
    CPluginsDlg pages;
    if (pages.exec() != QDialog::Accepted) return;
    // A plug-in page replaces both the title and the path; the image field is kept.
    entry.title = pages.name();
    entry.path = make_favorite_link(pages.link());
    set_fields(entry);
}

}  // namespace qs

/*
 * Builds the about box: the program icon beside a version label and a short description, with
 * buttons below in a grid; the version joins the label's text once the widgets are placed.
 */
#include "version_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "dialog_buttons.h"
#include "icons.h"
#include "util/text.h"

namespace qs {

CVersionDlg::CVersionDlg(QWidget* parent)
    : QDialog(parent), version_(new QLabel(QStringLiteral("Quillstream Version"), this)) {
    setWindowTitle(QStringLiteral("À propos de Quillstream"));
    setWindowIcon(icons::program());
    auto* picture = new QLabel(this);
    picture->setPixmap(icons::program().pixmap(32, 32));
    auto* about = new QLabel(QStringLiteral("Serveur multimédia pour le navigateur d'un décodeur TV,\n"
                                            "qui lit vidéos, musique et images avec VLC."),
                             this);
    QDialogButtonBox* buttons = dialog_buttons(*this, false);
    auto* layout = new QGridLayout(this);
    // The picture spans both text rows in column 0; the buttons take row 2 across both columns.
    layout->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(version_, 0, 1);
    layout->addWidget(about, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    OnInitDialog();
}

void CVersionDlg::OnInitDialog() {
    // Appends a space and the version to the label's current text, so each call adds it again; the
    // constructor calls it once.
    version_->setText(version_->text() + QLatin1Char(' ') + QString::fromStdString(get_program_version()));
}

}  // namespace qs

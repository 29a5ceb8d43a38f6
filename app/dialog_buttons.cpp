/*
 * Builds the shared button box: OK is wired to accept, and the optional "Annuler" button, given
 * the reject role, is wired to reject.
 */
#include "dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace qs {

QDialogButtonBox* dialog_buttons(QDialog& dialog, bool with_cancel) {
    // Parented to the dialog, which deletes it.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    if (with_cancel) {
        buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    }
    return buttons;
}

}  // namespace qs

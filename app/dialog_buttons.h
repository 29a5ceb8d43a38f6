#pragma once
// The OK (and "Annuler") buttons at the foot of every dialog of the program.
class QDialog;
class QDialogButtonBox;

namespace qs {

// OK accepts the dialog; with_cancel adds "Annuler", which rejects it.
QDialogButtonBox* dialog_buttons(QDialog& dialog, bool with_cancel);

}  // namespace qs

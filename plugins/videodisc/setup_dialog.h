#pragma once
// The "Lecture DVD" dialog of the tray menu: the default audio language,
// subtitles and title set of the DVD page, kept in the settings file
// (DVD/Language, DVD/Subtitles, DVD/VTS).
#include <QDialog>

class QComboBox;
class QLineEdit;
class QString;

namespace qs::videodisc {

class CSetupDlg : public QDialog {
public:
    CSetupDlg();

    // OK: writes the three settings, then closes. Cancel writes nothing.
    void accept() override;

    QComboBox* language_list() const { return language_list_; }
    QComboBox* subtitle_list() const { return subtitle_list_; }
    QLineEdit* vts_field() const { return vts_field_; }

private:
    QComboBox* language_list_;
    QComboBox* subtitle_list_;
    QLineEdit* vts_field_;
};

// Selects the first entry that begins with the text, without regard to
// (ASCII) case, looking from the second entry on and at the first one last;
// when none does, the list keeps no selection.
void select_by_text(QComboBox& list, const QString& text);

// Runs the dialog modally; does nothing when the program has no Qt
// application (no display).
void show_setup_dialog();

}  // namespace qs::videodisc

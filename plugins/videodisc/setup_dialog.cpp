/*
 * Builds the DVD settings dialog and keeps its three fields in step with the DVD section of the
 * settings file. The constructor lays out two language lists and a text field. It fills both lists
 * from the language table, sorted with a French collator, and the subtitle list also gets "Aucun".
 * It then selects the stored values through select_by_text. accept writes the fields back,
 * skipping a list that has no selection, before closing.
 */
#include "setup_dialog.h"

#include <QApplication>
#include <QCollator>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "base/textmap.h"
#include "dvd_languages.h"
#include "util/settings.h"

namespace qs::videodisc {

namespace {

// A list wide enough for the table's names, whatever the font.
constexpr int list_characters = 16;

QComboBox* language_combo(QWidget* parent) {
    auto* list = new QComboBox(parent);
    // The list's width comes from list_characters rather than from its longest entry.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(list_characters);
    return list;
}

// The lists keep their entries sorted alphabetically, as a reader of French
// expects: without regard to case or accents.
void fill_sorted(QComboBox& list, QStringList names) {
    // With case ignored, the French collator orders capitalized and accented names by their
    // letters; stable_sort keeps names that compare equal in table order.
    QCollator collator{QLocale(QLocale::French)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    list.addItems(names);
}

QString setting(const char* key, const char* default_value) {
    return QString::fromStdString(read_setting(settings_file, "DVD", key, default_value));
}

}  // namespace

void select_by_text(QComboBox& list, const QString& text) {
    const std::string wanted = text.toStdString();
    const int count = list.count();
    // step runs from 1 to count and index is step % count, so the entries are tried as 1, 2, ...,
    // count-1, then 0; with three entries the order is 1, 2, 0. An empty list skips the loop, so
    // there is no modulo by zero.
    for (int step = 1; step <= count; ++step) {
        int index = step % count;
        std::string entry = list.itemText(index).toStdString();
        // This is a prefix match: an empty wanted text selects entry 1, or entry 0 in a one-entry
        // list. Accented letters must match byte for byte in UTF-8.
        if (entry.size() >= wanted.size() && equal_ignoring_case(entry.substr(0, wanted.size()), wanted)) {
            list.setCurrentIndex(index);
            return;
        }
    }
    // -1 clears the selection, which accept reads as "keep the setting as it was".
    list.setCurrentIndex(-1);
}

// Laid out by Qt from each text's own size, so that no label is cut in any
// font: the defaults in a group, OK and Cancel below it.
CSetupDlg::CSetupDlg() {
    setWindowTitle(QString::fromUtf8("Lecture DVD"));
    auto* group = new QGroupBox(QString::fromUtf8("Paramètres par défaut"), this);
    language_list_ = language_combo(group);
    subtitle_list_ = language_combo(group);
    vts_field_ = new QLineEdit(group);
    auto* fields = new QFormLayout(group);
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->addRow(QStringLiteral("Langue"), language_list_);
    fields->addRow(QStringLiteral("Sous-titres"), subtitle_list_);
    fields->addRow(QStringLiteral("VTS"), vts_field_);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // SetFixedSize holds the window at its layout's size hint, so the window cannot be resized and
    // every label fits.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &CSetupDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSetupDlg::reject);

    QStringList names;
    for (int i = 0; i < language_count; ++i) names << QString::fromUtf8(language_table[i].name);
    fill_sorted(*language_list_, names);
    // Only the subtitle list gets "Aucun"; the language list was filled earlier from its own copy
    // of names.
    fill_sorted(*subtitle_list_, names << QStringLiteral("Aucun"));

    select_by_text(*language_list_, setting("Language", "Français"));
    select_by_text(*subtitle_list_, setting("Subtitles", "Aucun"));
    // The VTS field is free text and is written back as typed; the request side reads it with
    // decimal_int.
    vts_field_->setText(setting("VTS", "1"));
}

void CSetupDlg::accept() {
    // A list left without a selection keeps its setting as it was.
    if (language_list_->currentIndex() >= 0)
        write_setting(settings_file, "DVD", "Language", language_list_->currentText().toStdString());
    if (subtitle_list_->currentIndex() >= 0)
        write_setting(settings_file, "DVD", "Subtitles", subtitle_list_->currentText().toStdString());
    write_setting(settings_file, "DVD", "VTS", vts_field_->text().toStdString());
    QDialog::accept();
}

void show_setup_dialog() {
    // Without a QApplication (none, or only a QCoreApplication) no widget can be created, so the
    // dialog is skipped.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    CSetupDlg dialog;
    dialog.exec();
}

}  // namespace qs::videodisc

#include "setup_dialog.h"

#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "base/textmap.h"
#include "dvd_languages.h"
#include "util/settings.h"

namespace qs::videodisc {

namespace {

// The dialog is laid out in dialog units (a quarter of the average character
// width across, an eighth of its height down) of its 8-point font.
QRect in_dialog_units(int x, int y, int width, int height) {
    auto across = [](int units) { return units * 3 / 2; };
    auto down = [](int units) { return units * 13 / 8; };
    return QRect(across(x), down(y), across(width), down(height));
}

template <class Widget>
Widget* place(Widget* widget, int x, int y, int width, int height) {
    widget->setGeometry(in_dialog_units(x, y, width, height));
    return widget;
}

QLabel* right_aligned_label(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The lists keep their entries sorted alphabetically, as a reader of French
// expects: without regard to case or accents.
void fill_sorted(QComboBox& list, QStringList names) {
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
    for (int step = 1; step <= count; ++step) {
        int index = step % count;
        std::string entry = list.itemText(index).toStdString();
        if (entry.size() >= wanted.size() && equal_ignoring_case(entry.substr(0, wanted.size()), wanted)) {
            list.setCurrentIndex(index);
            return;
        }
    }
    list.setCurrentIndex(-1);
}

CSetupDlg::CSetupDlg() {
    setWindowTitle(QString::fromUtf8("Lecture DVD"));
    setFixedSize(in_dialog_units(0, 0, 182, 105).size());

    auto* ok = place(new QPushButton(QStringLiteral("OK"), this), 38, 84, 50, 14);
    ok->setDefault(true);
    auto* cancel = place(new QPushButton(QStringLiteral("Cancel"), this), 93, 84, 50, 14);
    place(new QGroupBox(QString::fromUtf8("Paramètres par défaut"), this), 7, 7, 168, 71)->lower();
    place(right_aligned_label("Langue", this), 24, 25, 41, 8);
    language_list_ = place(new QComboBox(this), 72, 23, 78, 12);
    place(right_aligned_label("Sous-titres", this), 24, 40, 41, 8);
    subtitle_list_ = place(new QComboBox(this), 72, 38, 78, 12);
    place(right_aligned_label("VTS", this), 24, 55, 41, 8);
    vts_field_ = place(new QLineEdit(this), 72, 52, 78, 14);
    connect(ok, &QPushButton::clicked, this, &CSetupDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSetupDlg::reject);

    QStringList names;
    for (int i = 0; i < language_count; ++i) names << QString::fromUtf8(language_table[i].name);
    fill_sorted(*language_list_, names);
    fill_sorted(*subtitle_list_, names << QStringLiteral("Aucun"));

    select_by_text(*language_list_, setting("Language", "Français"));
    select_by_text(*subtitle_list_, setting("Subtitles", "Aucun"));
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
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    CSetupDlg dialog;
    dialog.exec();
}

}  // namespace qs::videodisc

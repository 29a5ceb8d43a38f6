#pragma once
// "À propos de Quillstream": the about box with the program's version.
#include <QDialog>

class QLabel;

namespace qs {

class CVersionDlg : public QDialog {
public:
    explicit CVersionDlg(QWidget* parent = nullptr);

    QLabel* version_label() const { return version_; }

private:
    void OnInitDialog();

    QLabel* version_;
};

}  // namespace qs

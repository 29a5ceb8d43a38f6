#pragma once
// "Liste des plugins": the pages the listed plug-ins offer; the favourite
// editor lets a favourite point at the one chosen.
#include <QDialog>
#include <string>

class QListWidget;

namespace qs {

class CPluginsDlg : public QDialog {
public:
    explicit CPluginsDlg(QWidget* parent = nullptr);

    // The chosen page, once the dialog ended with OK.
    const std::string& name() const { return name_; }
    const std::string& link() const { return link_; }

    QListWidget* list() const { return list_; }

    // OK: takes the selected line; with none (an empty list) acts as "Annuler".
    void accept() override;

private:
    void OnInitDialog();
    void OnDblclkList();

    std::string name_;
    std::string link_;
    QListWidget* list_;
};

}  // namespace qs

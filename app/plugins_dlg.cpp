/*
 * Lists every page of the plug-ins marked listed and returns the chosen page's title and link.
 * Each line stores both as raw bytes under its own roles. accept copies them into name_ and link_,
 * so the shown text is used only for display.
 */
#include "plugins_dlg.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_buttons.h"
#include "exact_text.h"
#include "icons.h"
#include "pages/plugin_pages.h"

namespace qs {

namespace {

// Each line keeps its own text and link as bytes.
constexpr int name_role = Qt::UserRole;
constexpr int link_role = Qt::UserRole + 1;

}  // namespace

CPluginsDlg::CPluginsDlg(QWidget* parent) : QDialog(parent), list_(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("Liste des plugins"));
    setWindowIcon(icons::program());
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QDialogButtonBox* buttons = dialog_buttons(*this, true);
    // Double-clicking a line ends the dialog as OK does.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkList(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(360, 300);
    OnInitDialog();
}

void CPluginsDlg::OnInitDialog() {
    for (const auto& [key, plugin] : the_plugin_host.snapshot()) {
        if (!plugin.listed) continue;
        for (const plugin_page& page : plugin_pages(key, plugin)) {
            auto* line = new QListWidgetItem(shown_text(page.title), list_);
            line->setData(name_role, QByteArray::fromStdString(page.title));
            line->setData(link_role, QByteArray::fromStdString(page.link));
        }
    }
    // The first line is preselected so that OK works without a click; an empty list leaves no line
    // selected.
    if (list_->count() > 0) list_->setCurrentRow(0);
}

void CPluginsDlg::OnDblclkList() { accept(); }

void CPluginsDlg::accept() {
    QListWidgetItem* line = list_->currentItem();
    // No current line, or one the user deselected, ends the dialog as a cancel and leaves name_
    // and link_ as they were.
    if (!line || !line->isSelected()) {
        reject();
        return;
    }
    name_ = line->data(name_role).toByteArray().toStdString();
    link_ = line->data(link_role).toByteArray().toStdString();
    QDialog::accept();
}

}  // namespace qs

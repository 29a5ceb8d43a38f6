/*
 * Implements the favourites list editor as a three-column tree with one top-level item per
 * favourite. Each cell shows printable text but keeps the raw bytes under bytes_role. row and
 * set_row read and write whole favourites through those bytes, so entries the user never edits are
 * written back unchanged. The buttons and double clicks change only the tree. accept checks every
 * row, then saves them all in list order, and closes only after both succeed.
 */
#include "favorites_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialog_buttons.h"
#include "exact_text.h"
#include "favorite_dlg.h"
#include "icons.h"

namespace qs {

namespace {

enum column { title_column, path_column, image_column };

// A cell keeps the bytes it was given beside the text it shows.
constexpr int bytes_role = Qt::UserRole;

void set_cell(QTreeWidgetItem& item, int column, const std::string& bytes) {
    item.setText(column, shown_text(bytes));
    item.setData(column, bytes_role, QByteArray::fromStdString(bytes));
}

std::string cell(const QTreeWidgetItem& item, int column) {
    return item.data(column, bytes_role).toByteArray().toStdString();
}

}  // namespace

CFavoritesDlg::CFavoritesDlg(QWidget* parent, std::string file)
    : QDialog(parent),
      file_(std::move(file)),
      list_(new QTreeWidget(this)),
      add_(new QPushButton(QStringLiteral("Ajouter..."), this)),
      edit_(new QPushButton(QStringLiteral("Editer..."), this)),
      delete_(new QPushButton(QStringLiteral("Supprimer"), this)),
      up_(new QPushButton(icons::move_up(), QString(), this)),
      down_(new QPushButton(icons::move_down(), QString(), this)) {
    setWindowTitle(QStringLiteral("Favoris"));
    setWindowIcon(icons::program());
    up_->setToolTip(QStringLiteral("Monter"));
    down_->setToolTip(QStringLiteral("Descendre"));

    QDialogButtonBox* buttons = dialog_buttons(*this, true);
    connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(edit_, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(up_, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(down_, &QPushButton::clicked, this, [this] { OnMoveDown(); });

    auto* side = new QVBoxLayout;
    for (QPushButton* button : {add_, edit_, delete_, up_, down_}) {
        // Without auto-default, a side button that has focus does not become the default button
        // and take the Enter key.
        button->setAutoDefault(false);
        side->addWidget(button);
    }
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    resize(640, 360);
    // Runs after the layout and resize because it sizes the columns from the dialog's width.
    OnInitDialog();
}

void CFavoritesDlg::OnInitDialog() {
    list_->setColumnCount(3);
    list_->setHeaderLabels({QStringLiteral("Titre"), QStringLiteral("Chemin"), QStringLiteral("Image")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With sorting off and unclickable headers, the rows stay in file order, which accept writes
    // back as it is.
    list_->setSortingEnabled(false);
    list_->header()->setSectionsClickable(false);
    list_->header()->setStretchLastSection(false);
    // The columns share the dialog's width less a scroll bar. With 640 pixels and a 16 pixel
    // scroll bar, 624 gives 234, 234 and 156.
    int width = this->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    list_->setColumnWidth(title_column, 3 * width / 8);
    list_->setColumnWidth(path_column, 3 * width / 8);
    list_->setColumnWidth(image_column, width / 4);
    // A double click, on a row or beside the rows, is seen on the viewport.
    list_->viewport()->installEventFilter(this);

    favorite_list favorites;
    load_favorites_as_written(favorites, file_);
    // Rows are added in the order the file was read.
    for (const favorite_entry& entry : favorites) AddItem(entry);
}

int CFavoritesDlg::AddItem(const favorite_entry& entry) {
    // A new item made with the tree as parent is appended last, so its index equals the previous
    // row count.
    int index = list_->indexOfTopLevelItem(new QTreeWidgetItem(list_));
    set_row(index, entry);
    return index;
}

void CFavoritesDlg::SwapItems(int index, int delta) {
    // Both index and index + delta must be valid rows; OnMoveUp and OnMoveDown check this. Only
    // the contents are exchanged, and the items themselves stay in place.
    int other = index + delta;
    favorite_entry moving = row(index);
    set_row(index, row(other));
    set_row(other, moving);
    QTreeWidgetItem* item = list_->topLevelItem(other);
    list_->setCurrentItem(item);
    list_->scrollToItem(item);
}

void CFavoritesDlg::OnAdd() {
    CFavoriteDlg dialog(favorite_entry{}, this);
    // Cancelling adds nothing; an accepted favourite is appended even if an identical row exists.
    if (dialog.exec() == QDialog::Accepted) AddItem(dialog.favorite());
}

void CFavoritesDlg::OnEdit() {
    int index = selected_row();
    if (index < 0) return;
    CFavoriteDlg dialog(row(index), this);
    if (dialog.exec() == QDialog::Accepted) set_row(index, dialog.favorite());
}

void CFavoritesDlg::OnDelete() {
    int index = selected_row();
    // takeTopLevelItem removes the item from the tree without freeing it, hence the delete.
    if (index >= 0) delete list_->takeTopLevelItem(index);
}

void CFavoritesDlg::OnMoveUp() {
    int index = selected_row();
    if (index > 0) SwapItems(index, -1);
}

void CFavoritesDlg::OnMoveDown() {
    int index = selected_row();
    // The last row cannot move down, and with no selection (-1) nothing moves.
    if (index >= 0 && index < list_->topLevelItemCount() - 1) SwapItems(index, +1);
}

void CFavoritesDlg::OnDblclkList() {
    // A double click beside the rows has already cleared the selection in eventFilter, so it adds
    // instead of editing.
    if (selected_row() >= 0)
        OnEdit();
    else
        OnAdd();
}

void CFavoritesDlg::accept() {
    favorite_list favorites = rows();
    // Every row is checked before anything is saved, so one unstorable favourite stops the whole
    // save. The first such row is selected and named.
    for (size_t i = 0; i < favorites.size(); ++i) {
        if (can_store_favorite(favorites[i])) continue;
        list_->setCurrentItem(list_->topLevelItem(int(i)));
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Le favori « %1 » ").arg(shown_text(favorites[i].title)) +
                                 QString::fromUtf8(unstorable_favorite_text));
        return;
    }
    std::string why;
    // On failure, why holds the reason shown to the user and the dialog stays open with its rows.
    if (!save_favorites(favorites, file_, &why)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Les favoris n'ont pas pu être enregistrés : %1").arg(shown_text(why)));
        return;
    }
    QDialog::accept();
}

favorite_list CFavoritesDlg::rows() const {
    favorite_list favorites;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) favorites.push_back(row(i));
    return favorites;
}

bool CFavoritesDlg::eventFilter(QObject* watched, QEvent* event) {
    bool press = event->type() == QEvent::MouseButtonPress;
    bool double_click = event->type() == QEvent::MouseButtonDblClick;
    // Only presses and double clicks on the list's viewport are looked at; all other events pass
    // on unchanged.
    if (watched == list_->viewport() && (press || double_click)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // position() is in viewport coordinates, as itemAt expects.
        bool on_row = list_->itemAt(mouse->position().toPoint()) != nullptr;
        // A click beside the rows leaves no row selected, so its double click adds one.
        if (!on_row) list_->clearSelection();
        if (double_click && mouse->button() == Qt::LeftButton) {
            OnDblclkList();
            // Returning true keeps the tree from also acting on the double click. Presses are
            // passed on, so clicking still selects rows.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int CFavoritesDlg::selected_row() const {
    QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // Gives -1 when nothing is selected; single selection means at most one item.
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.first());
}

favorite_entry CFavoritesDlg::row(int index) const {
    // index must be a valid row, because the item is dereferenced without a check.
    const QTreeWidgetItem& item = *list_->topLevelItem(index);
    return {cell(item, title_column), cell(item, path_column), cell(item, image_column)};
}

void CFavoritesDlg::set_row(int index, const favorite_entry& entry) {
    QTreeWidgetItem& item = *list_->topLevelItem(index);
    set_cell(item, title_column, entry.title);
    set_cell(item, path_column, entry.path);
    set_cell(item, image_column, entry.image);
}

}  // namespace qs

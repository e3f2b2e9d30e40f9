// The dock of a parameter's revisions.
#include "HistoryDock.h"

#include "Platform/Repository.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace studio {

// ShowHistory fills the list, each row carries its revision number, and the button reads that
// number back from the current row. The dock reverts nothing itself: it only emits
// `revertRequested`, and whoever listens does the work and shows the history again.
HistoryDock::HistoryDock(QWidget* parent) : QDockWidget(parent) {
  setObjectName("HistoryDock");
  auto* content = new QWidget(this);
  _subject = new QLabel(content);
  _subject->setObjectName("HistorySubject");
  _subject->setWordWrap(true);
  _list = new QTreeWidget(content);
  _list->setObjectName("HistoryList");
  _list->setColumnCount(5);
  _list->setRootIsDecorated(false);
  // A revision shows each field it changed on a line of its own, so rows differ in height.
  _list->setUniformRowHeights(false);
  _list->setWordWrap(false);
  _list->setTextElideMode(Qt::ElideNone);
  _list->header()->setStretchLastSection(true);
  // The number, the whole time, the author and the command are read whole, never cut.
  for (int column = 0; column < 4; ++column)
    _list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  _revert = new QPushButton(content);
  _revert->setObjectName("RevertRevision");
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(_subject);
  layout->addWidget(_list, 1);
  layout->addWidget(_revert, 0, Qt::AlignRight);
  setWidget(content);
  connect(_list, &QTreeWidget::currentItemChanged, this, &HistoryDock::UpdateRevert);
  connect(_revert, &QPushButton::clicked, this, [this] {
    // 0 stands for no revision chosen, so nothing is emitted then.
    if (const qint64 revision = ChosenRevision()) emit revertRequested(revision);
  });
  Retranslate();
}

void HistoryDock::Retranslate() {
  setWindowTitle(tr("History"));
  _list->setHeaderLabels({tr("Revision"), tr("Time"), tr("Author"), tr("Command"), tr("Change")});
  _revert->setText(tr("&Revert Revision"));
  // The subject and the merge texts are translated as the rows are built, so the last history
  // shown is built again. This reads the repository through the stored pointer.
  ShowHistory(_product, _path);
}

qint64 HistoryDock::ChosenRevision() const {
  const QTreeWidgetItem* item = _list->currentItem();
  // The number comes from the data stored on the first column, not from its text. Without a
  // current row the answer is 0.
  return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void HistoryDock::UpdateRevert() {
  _revert->setEnabled(ChosenRevision() > 0);
}

void HistoryDock::ShowHistory(qor::RepositoryProduct* product, const std::string& path) {
  // Both are kept for Retranslate, so `product` must stay valid until the next call replaces it,
  // not just for this one.
  _product = product;
  _path = path;
  // The list is emptied before the early returns, so no row of the former parameter stays under a
  // new message. Each return also updates the button, which has nothing left to revert.
  _list->clear();
  if (!product) {
    _subject->setText(tr("The product is in no repository: its changes are kept only in its file."));
    UpdateRevert();
    return;
  }
  if (path.empty()) {
    _subject->setText(tr("Select a parameter to see its revisions."));
    UpdateRevert();
    return;
  }
  std::string error;
  const std::vector<qor::ParameterRevision> history = product->Store().History(product->Address(), path, error);
  // A failed read shows its error as the subject, so it is not mistaken for a parameter without
  // revisions.
  if (!error.empty()) {
    _subject->setText(QString::fromStdString(error));
    UpdateRevert();
    return;
  }
  _subject->setText(history.empty()
                        ? tr("%1: no revision changed it since the import.").arg(QString::fromStdString(path))
                        : QString::fromStdString(path));
  // The newest first: what a person asks about is what changed last.
  for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
    // One line for each field, such as "title: Arm → Long arm". They are joined by line breaks
    // into the last column, which makes the row taller.
    QStringList fields;
    for (const qor::FieldChange& field : entry->fields)
      fields << QStringLiteral("%1: %2 \u2192 %3")
                    .arg(QString::fromStdString(field.field), QString::fromStdString(field.before),
                         QString::fromStdString(field.after));
    // A merge says where its change came from.
    QString command = QString::fromStdString(entry->revision.command);
    // A "Merge" of revision 7 from a source with an empty line name reads "Merge (from revision 7
    // of the main line, ...)", ending with the author of that revision.
    if (entry->from)
      command = tr("%1 (from revision %2 of %3, %4)")
                    .arg(command)
                    .arg(entry->from->number)
                    .arg(entry->from->line.empty() ? tr("the main line") : QString::fromStdString(entry->from->line),
                         QString::fromStdString(entry->from->author));
    auto* item = new QTreeWidgetItem(
        _list, {QString::number(entry->revision.number), QString::fromStdString(entry->revision.time),
                QString::fromStdString(entry->revision.author), command, fields.join(QStringLiteral("\n"))});
    // ChosenRevision reads this back; a row without it would count as none chosen.
    item->setData(0, Qt::UserRole, static_cast<qlonglong>(entry->revision.number));
    // A change wider than the dock is read whole in its tip.
    for (int column = 0; column < _list->columnCount(); ++column)
      item->setToolTip(column, item->text(column));
  }
  UpdateRevert();
}

} // namespace studio

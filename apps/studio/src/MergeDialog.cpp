// The merge dialog: one row a conflict, one choice a row.
#include "MergeDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace studio {

namespace {

// Builds a modal-style table of merge conflicts and turns the user's picks into resolutions. The
// constructor fills one row per conflict and puts a combo box in its last column; each change of a
// combo box runs UpdateMerge, which enables the merge button once no row is left undecided. After
// the dialog is accepted, Resolutions reads the combo boxes back. Row number, index in _conflicts
// and index in _choices are the same number throughout, so rows must not be sorted or removed on
// their own.
QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

/// "125 mm\nalice at 2026-12-25T10:31:02.125Z, revision 7": a side's value and who made it.
QString Side(const std::string& shown, const std::optional<qor::MergeChangeBy>& by) {
  // Without a known author the value stands alone, on a single line.
  if (!by) return ToQt(shown);
  return MergeDialog::tr("%1\n%2 at %3, revision %4")
      .arg(ToQt(shown), ToQt(by->author), ToQt(by->time))
      .arg(by->revision);
}

} // namespace

MergeDialog::MergeDialog(std::vector<qor::MergeConflict> conflicts, const QString& into, const QString& from,
                         QWidget* parent)
    : QDialog(parent), _conflicts(std::move(conflicts)) {
  setObjectName("MergeDialog");
  setWindowTitle(tr("Merge %1 into %2").arg(from, into));
  auto* intro = new QLabel(tr("Both sides changed these fields since they parted. Choose for each the side to "
                              "take: ours is %1, theirs %2. Nothing is written until every one is chosen.")
                               .arg(into, from),
                           this);
  intro->setWordWrap(true);
  _table = new QTableWidget(static_cast<int>(_conflicts.size()), ColumnCount, this);
  _table->setObjectName("MergeConflicts");
  _table->setHorizontalHeaderLabels({tr("Path"), tr("Field"), tr("Ancestor"), tr("Ours"), tr("Theirs"), tr("Take")});
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (std::size_t i = 0; i < _conflicts.size(); ++i) {
    const qor::MergeConflict& conflict = _conflicts[i];
    const int row = static_cast<int>(i);
    // An empty path or field is valid and gets a readable name here only; Resolutions hands back
    // the empty string.
    const QString path = conflict.path.empty() ? tr("settings") : ToQt(conflict.path);
    const QString field = conflict.field.empty() ? tr("the whole node") : ToQt(conflict.field);
    const QStringList cells{path, field, ToQt(conflict.shownAncestor), Side(conflict.shownOurs, conflict.oursBy),
                            Side(conflict.shownTheirs, conflict.theirsBy)};
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // Falls back to the cell's own text, which stays readable when the column is too narrow for
      // it.
      item->setToolTip(conflict.reason.empty() ? cells[column] : ToQt(conflict.reason));
      _table->setItem(row, column, item);
    }
    auto* choice = new QComboBox(_table);
    choice->setObjectName(QStringLiteral("Take%1").arg(row));
    choice->addItems({tr("Choose..."), tr("Ours"), tr("Theirs")});
    // Connected after addItems, which already moves the index from -1 to 0: UpdateMerge would
    // otherwise run while _merge is still null.
    connect(choice, &QComboBox::currentIndexChanged, this, &MergeDialog::UpdateMerge);
    _table->setCellWidget(row, TakeColumn, choice);
    _choices.push_back(choice);
  }
  _table->resizeColumnsToContents();
  _table->resizeRowsToContents();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  _merge = buttons->addButton(tr("&Merge"), QDialogButtonBox::AcceptRole);
  _merge->setObjectName("MergeButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(_table);
  layout->addWidget(buttons);
  resize(900, 400);
  // Sets the starting state: disabled with any conflict, enabled when the list is empty.
  UpdateMerge();
}

// A row out of range throws std::out_of_range; a negative one does too, as the cast makes it huge.
QComboBox& MergeDialog::Choice(int row) const {
  return *_choices.at(static_cast<std::size_t>(row));
}

void MergeDialog::UpdateMerge() {
  bool chosen = true;
  // Index 0 is "Choose...", so picks of 1, 2 and 0 keep the button disabled.
  for (const QComboBox* choice : _choices)
    chosen = chosen && choice->currentIndex() > 0;
  _merge->setEnabled(chosen);
}

std::vector<qor::MergeResolution> MergeDialog::Resolutions() const {
  std::vector<qor::MergeResolution> resolutions;
  for (std::size_t i = 0; i < _conflicts.size(); ++i) {
    const int index = _choices[i]->currentIndex();
    // Undecided rows are left out, so the result can be shorter than the conflict list.
    if (index <= 0) continue;
    // One field of one path; a node as a whole is its path, what it holds with it.
    resolutions.push_back(
        {index == 1 ? qor::MergeSide::Ours : qor::MergeSide::Theirs, _conflicts[i].path, _conflicts[i].field});
  }
  return resolutions;
}

} // namespace studio

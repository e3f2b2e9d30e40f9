// The lines of a UI model combo as a Qt list model.
#include "ComboLinesModel.h"

#include "Framework/QORVid.h"

namespace studio {

ComboLinesModel::ComboLinesModel(const QORVidCtlBaseCombo* combo, QObject* parent)
    : QAbstractListModel(parent), _combo(combo) {}

int ComboLinesModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !_combo) return 0;
  return _combo->GetLineCount();
}

QVariant ComboLinesModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  if (!_combo || !index.isValid() || index.row() >= _combo->GetLineCount()) return {};
  return QString::fromStdString(_combo->GetLine(index.row()).Utf8());
}

void ComboLinesModel::Refresh() {
  beginResetModel();
  endResetModel();
}

void ComboLinesModel::Detach() {
  beginResetModel();
  _combo = nullptr;
  endResetModel();
}

} // namespace studio

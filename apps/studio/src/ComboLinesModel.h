// The lines of a UI model combo as a Qt list model: a combo shows them without copying them, and
// reads only the lines it draws.
#pragma once

#include <QAbstractListModel>

class QORVidCtlBaseCombo;

namespace studio {

class ComboLinesModel : public QAbstractListModel {
  Q_OBJECT

public:
  /// `combo` is borrowed: Detach() before it goes.
  explicit ComboLinesModel(const QORVidCtlBaseCombo* combo, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  /// The combo's lines changed: views read them again.
  void Refresh();
  /// The line as the window shows it: a unit's name in the window's language.
  static QString ShownLine(const QString& line);
  /// The combo is going: the model shows no lines from now on.
  void Detach();

private:
  const QORVidCtlBaseCombo* _combo;
};

} // namespace studio

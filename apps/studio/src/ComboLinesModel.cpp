// The lines of a UI model combo as a Qt list model.
#include "ComboLinesModel.h"

#include "Framework/QORVid.h"

#include <QCoreApplication>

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
  return ShownLine(QString::fromStdString(_combo->GetLine(index.row()).Utf8()));
}

QString ComboLinesModel::ShownLine(const QString& line) {
  // A unit's line is its English name and its symbol, "millimetre (mm)", as the platform names
  // units: the name is shown in the window's language, the line in the model stays. The names are
  // those of the platform's unit table, written here for Qt's translation tools; a test checks that
  // every unit of the table has its French name.
  static const char* const kUnitNames[] = {
      QT_TRANSLATE_NOOP("UnitNames", "millimetre"),  QT_TRANSLATE_NOOP("UnitNames", "metre"),
      QT_TRANSLATE_NOOP("UnitNames", "centimetre"),  QT_TRANSLATE_NOOP("UnitNames", "kilometre"),
      QT_TRANSLATE_NOOP("UnitNames", "inch"),        QT_TRANSLATE_NOOP("UnitNames", "foot"),
      QT_TRANSLATE_NOOP("UnitNames", "degree"),      QT_TRANSLATE_NOOP("UnitNames", "radian"),
      QT_TRANSLATE_NOOP("UnitNames", "gradian"),     QT_TRANSLATE_NOOP("UnitNames", "kilogram"),
      QT_TRANSLATE_NOOP("UnitNames", "gram"),        QT_TRANSLATE_NOOP("UnitNames", "tonne"),
      QT_TRANSLATE_NOOP("UnitNames", "pound"),       QT_TRANSLATE_NOOP("UnitNames", "second"),
      QT_TRANSLATE_NOOP("UnitNames", "millisecond"), QT_TRANSLATE_NOOP("UnitNames", "minute"),
      QT_TRANSLATE_NOOP("UnitNames", "hour"),
      QT_TRANSLATE_NOOP("UnitNames", "square millimetre"),
      QT_TRANSLATE_NOOP("UnitNames", "square centimetre"),
      QT_TRANSLATE_NOOP("UnitNames", "square metre"),
      QT_TRANSLATE_NOOP("UnitNames", "square inch"),
      QT_TRANSLATE_NOOP("UnitNames", "square foot"),
      QT_TRANSLATE_NOOP("UnitNames", "cubic millimetre"),
      QT_TRANSLATE_NOOP("UnitNames", "cubic centimetre"),
      QT_TRANSLATE_NOOP("UnitNames", "litre"),
      QT_TRANSLATE_NOOP("UnitNames", "cubic metre"),
      QT_TRANSLATE_NOOP("UnitNames", "cubic inch"),
      QT_TRANSLATE_NOOP("UnitNames", "kilogram per cubic metre"),
      QT_TRANSLATE_NOOP("UnitNames", "gram per cubic centimetre"),
      QT_TRANSLATE_NOOP("UnitNames", "newton"),
      QT_TRANSLATE_NOOP("UnitNames", "kilonewton"),
      QT_TRANSLATE_NOOP("UnitNames", "pound-force"),
      QT_TRANSLATE_NOOP("UnitNames", "megapascal"),
      QT_TRANSLATE_NOOP("UnitNames", "pascal"),
      QT_TRANSLATE_NOOP("UnitNames", "kilopascal"),
      QT_TRANSLATE_NOOP("UnitNames", "bar"),
      QT_TRANSLATE_NOOP("UnitNames", "pound-force per square inch"),
      QT_TRANSLATE_NOOP("UnitNames", "newton metre"),
      QT_TRANSLATE_NOOP("UnitNames", "newton millimetre"),
      QT_TRANSLATE_NOOP("UnitNames", "metre per second"),
      QT_TRANSLATE_NOOP("UnitNames", "millimetre per second"),
      QT_TRANSLATE_NOOP("UnitNames", "kilometre per hour"),
      QT_TRANSLATE_NOOP("UnitNames", "hertz"),
      QT_TRANSLATE_NOOP("UnitNames", "kilohertz"),
      QT_TRANSLATE_NOOP("UnitNames", "revolution per minute")};
  const qsizetype open = line.lastIndexOf(QStringLiteral(" ("));
  if (open <= 0 || !line.endsWith(QLatin1Char(')'))) return line;
  const QString name = line.left(open);
  for (const char* unit : kUnitNames) {
    if (name == QLatin1String(unit)) return QCoreApplication::translate("UnitNames", unit) + line.mid(open);
  }
  return line;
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

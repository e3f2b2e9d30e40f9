// Compare With...: the window's product and another (a model file, a head, a branch, a version, a
// revision) side by side, one row per field, the cells of what differs marked.
#pragma once

#include "Platform/ProductState.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QTableView;

namespace studio {

/// The rows of a comparison: each field that differs, and each parameter's value where nothing
/// differs, in the model file's order; then added nodes, orders, publications and settings.
class CompareModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column { PathColumn, FieldColumn, ThisColumn, OtherColumn, ColumnCount };
  /// True on the cells of a field that differs (ThisColumn and OtherColumn).
  static constexpr int kChangedRole = Qt::UserRole + 1;

  CompareModel(const qor::ProductState& mine, const qor::ProductState& other, QString thisName, QString otherName,
               QObject* parent = nullptr);

  /// Shows only the rows of what differs, or every row.
  void SetDifferencesOnly(bool only);
  /// The rows that differ, whatever is shown.
  int DifferenceCount() const { return _differences; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  struct Row {
    QString path;
    QString field;
    QString mine;
    QString other;
    bool changed = false;
  };
  void Show();

  std::vector<Row> _all;
  std::vector<const Row*> _shown;
  QString _thisName;
  QString _otherName;
  int _differences = 0;
  bool _differencesOnly = false;
};

class CompareDialog : public QDialog {
  Q_OBJECT

public:
  CompareDialog(const qor::ProductState& mine, const qor::ProductState& other, const QString& thisName,
                const QString& otherName, QWidget* parent = nullptr);

  CompareModel& Model() const { return *_model; }
  QTableView& Table() const { return *_table; }
  QCheckBox& DifferencesOnly() const { return *_differencesOnly; }

private:
  CompareModel* _model = nullptr;
  QTableView* _table = nullptr;
  QCheckBox* _differencesOnly = nullptr;
  QLabel* _summary = nullptr;
};

} // namespace studio

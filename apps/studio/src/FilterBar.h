// The filter box above the tree and table: what is typed narrows the table's rows at once, the
// number of matches beside it; Escape clears it.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace studio {

class ParameterFilterModel;

class FilterBar : public QWidget {
  Q_OBJECT

public:
  /// Counts the matches of `rows` (borrowed: it must outlive the bar); `filter` filters them by
  /// each text typed (the table decides which rows it filters).
  FilterBar(ParameterFilterModel& rows, std::function<void(const QString&)> filter, QWidget* parent = nullptr);

  QLineEdit& Editor() const { return *_editor; }
  /// Puts the keyboard in the box, its text selected.
  void Focus();
  void Clear();
  void Retranslate();

signals:
  /// The rows shown changed; the window shows its selection again among them.
  void filtered();
  /// Escape in an empty box: the user is done with it.
  void left();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowCount();

  ParameterFilterModel& _rows;
  std::function<void(const QString&)> _filter;
  QLineEdit* _editor = nullptr;
  QLabel* _label = nullptr;
  QLabel* _count = nullptr;
};

} // namespace studio

// The dialog that names a product of a repository to open: the repository's URL, and the product
// chosen among those it holds.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace studio {

class RepositoryDialog : public QDialog {
  Q_OBJECT

public:
  /// `url` is proposed (the last repository opened, say).
  explicit RepositoryDialog(const QString& url, QWidget* parent = nullptr);

  /// `URL#ROOT` as chosen, or "" before a product is named.
  QString Product() const;
  /// Connects to the URL typed and lists its products; a refusal is shown in the dialog.
  void ListProducts();

private:
  void UpdateOk();

  QLineEdit* _url = nullptr;
  QComboBox* _products = nullptr;
  QLabel* _message = nullptr;
  QPushButton* _ok = nullptr;
};

} // namespace studio

// The dialog that names a product of a repository to open.
#include "RepositoryDialog.h"

#include "Platform/Repository.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace studio {

// Builds the dialog that turns a repository URL and a product name into one address. Listing,
// whether by the button or by Return in the URL field, opens the repository, refills the combo box
// with its roots and writes a refusal or a hint into the message label. Each edit of either field
// runs UpdateOk, which asks Product whether an address can be formed, so OK follows the text
// itself and does not need a listing first.
RepositoryDialog::RepositoryDialog(const QString& url, QWidget* parent) : QDialog(parent) {
  setObjectName("RepositoryDialog");
  setWindowTitle(tr("Open from Repository"));
  _url = new QLineEdit(url, this);
  _url->setObjectName("RepositoryUrl");
  _url->setPlaceholderText(tr("sqlite:team.db or postgresql://host/database"));
  auto* list = new QPushButton(tr("&List Products"), this);
  list->setObjectName("ListProducts");
  _products = new QComboBox(this);
  _products->setObjectName("RepositoryProducts");
  // Editable, so that a product can be named without listing, for instance while the repository
  // cannot be reached.
  _products->setEditable(true);
  _message = new QLabel(this);
  _message->setObjectName("RepositoryMessage");
  _message->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  _ok = buttons->button(QDialogButtonBox::Ok);

  auto* form = new QFormLayout;
  auto* urlRow = new QHBoxLayout;
  urlRow->addWidget(_url, 1);
  urlRow->addWidget(list);
  // A row of a layout gets no buddy of its own: without one its label shows the '&' of its key.
  auto* urlLabel = new QLabel(tr("&Repository:"), this);
  urlLabel->setObjectName("RepositoryUrlLabel");
  urlLabel->setBuddy(_url);
  form->addRow(urlLabel, urlRow);
  form->addRow(tr("&Product:"), _products);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(_message);
  layout->addWidget(buttons);

  connect(list, &QPushButton::clicked, this, &RepositoryDialog::ListProducts);
  connect(_url, &QLineEdit::returnPressed, this, &RepositoryDialog::ListProducts);
  connect(_url, &QLineEdit::textChanged, this, &RepositoryDialog::UpdateOk);
  connect(_products, &QComboBox::currentTextChanged, this, &RepositoryDialog::UpdateOk);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  UpdateOk();
  resize(520, sizeHint().height());
}

// Both parts are trimmed before they are tested, so a field of blanks counts as empty. With
// "sqlite:team.db" and "main" the result is "sqlite:team.db#main".
QString RepositoryDialog::Product() const {
  const QString url = _url->text().trimmed();
  const QString root = _products->currentText().trimmed();
  if (url.isEmpty() || root.isEmpty()) return QString();
  return url + QLatin1Char('#') + root;
}

void RepositoryDialog::ListProducts() {
  std::string error;
  // Each stage runs when the one before gave something, and all write to the same `error`: a URL
  // that does not parse leaves no repository and no roots, and its reason is what the label shows.
  std::optional<qor::RepositoryAddress> address =
      qor::ParseRepositoryUrl(_url->text().trimmed().toStdString(), ".", error);
  std::shared_ptr<qor::Repository> repository =
      address ? qor::Repository::Open(*address, qor::Repository::OpenMode::Existing, error) : nullptr;
  std::vector<std::string> roots = repository ? repository->Roots(error) : std::vector<std::string>{};
  _products->clear();
  for (const std::string& root : roots)
    _products->addItem(QString::fromStdString(root));
  // The error is tested first because a failed listing has no roots either, and would otherwise
  // pass for an empty repository.
  _message->setText(!error.empty()  ? QString::fromStdString(error)
                    : roots.empty() ? tr("The repository holds no product yet (zundrel import puts one in).")
                                    : QString());
  UpdateOk();
}

void RepositoryDialog::UpdateOk() {
  _ok->setEnabled(!Product().isEmpty());
}

} // namespace studio

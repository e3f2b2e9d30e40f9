// What the benchmarks share: the platform set up with the module loaded at run time, a product
// made from a model text, and the edit panel of one of its parameters opened as a user opens it.
#pragma once

#include "CommandFramework.h"
#include "ParameterModel.h"
#include "Platform/DialogEngine.h"
#include "Platform/ProductModel.h"
#include "Platform/UiModel.h"

#include <memory>
#include <string>

namespace bench {

/// Points the platform at the build tree's resources and module folder and loads the module, once
/// per process. "" when it is loaded, else why it is not.
const std::string& PreparePlatform();

/// A product loaded from a model text and made current, with a session command to father the
/// commands started on it. Closing ends the commands and drops the product.
class BenchProduct {
public:
  /// Check Ok() before use: a text the loader refuses leaves no product (Error() says why).
  explicit BenchProduct(const std::string& modelText);
  /// Takes a product read elsewhere (from a repository, say); null leaves the bench product not Ok.
  explicit BenchProduct(std::unique_ptr<qor::Product> product);
  ~BenchProduct();
  BenchProduct(const BenchProduct&) = delete;
  BenchProduct& operator=(const BenchProduct&) = delete;

  bool Ok() const { return _product != nullptr; }
  const std::string& Error() const { return _error; }
  qor::Product& Product() const { return *_product; }

  /// Starts the edit command of the parameter at `path` as the edit extension gives it; the panel
  /// of the front-most dialog (borrowed), or null when none opened.
  QORVidCtl* OpenPanel(const std::string& path);
  /// Ends every running command and destroys what they let go.
  void EndCommands();

private:
  std::string _error;
  std::unique_ptr<qor::Product> _product;
  QORHandle<QORSessionCommand> _father;
};

/// The named control of `panel` when it is of the kind `kind`, else null.
QORVidWidget* FindControl(QORVidCtl& panel, const std::string& name, qor::WidgetKind kind);
QORVidCtlLineEditor* FindEditor(QORVidCtl& panel, const std::string& name);
QORVidCtlButton* FindButton(QORVidCtl& panel, const std::string& name);
QORVidCtlBaseCombo* FindCombo(QORVidCtl& panel, const std::string& name);

} // namespace bench

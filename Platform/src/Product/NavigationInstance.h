// A navigation instance: an entry of an object that stands for a parameter elsewhere.
//
// It is no parameter itself.
#pragma once

#include "Product/ModelParameter.h"

namespace qor {

class NavigationInstance final : public ProductNode, public QORIPLMNavInstance, public QORIParmSelector {
public:
  static const char* ClassName() { return "NavigationInstance"; }

  /// `className` is PCCMemParameterUsage unless the model file names another class.
  NavigationInstance(std::string id, std::string_view className, std::string_view title = {});

  std::string Title() const override { return _title.Str(); }

  /// Points the instance at a parameter or at another navigation instance (a chain).
  void SetTarget(ProductNode* target);
  /// The entry it names directly (borrowed), or null once detached.
  ProductNode* Target() const { return _target.get(); }
  /// Remembers the parameter at the end of the chain, found once for all the chains of a product
  /// (it must be the end of the chain from this instance), so that asking costs nothing however
  /// long the chain is.
  void SetResolvedParameter(ModelParameter* parameter) { _resolved = parameter; }
  /// The parameter at the end of the chain of instances, or null (none, or a cycle).
  ModelParameter* ResolvedParameter() const;

  /// The parameter it stands for; a failure and null when there is none.
  HRESULT GetReference(QORBaseUnknown_var& reference) override;
  /// The parameter it stands for, as a knowledge parameter.
  HRESULT GetSelectedParm(QORICkeParm_var& parameter) override;

  void Detach() override;

protected:
  ~NavigationInstance() override;

private:
  CompactText _title;
  ProductNode_var _target;
  /// Borrowed: the chain of targets holds it.
  ModelParameter* _resolved = nullptr;
};

} // namespace qor

// The parameter layer's utilities and switches.
#include "Parameters/QORParameterServices.h"

#include "Platform/ProductModel.h"
#include "Platform/Settings.h"
#include "Product/ProductNode.h"

namespace {

// Answers the parameter layer's switches and lists the parameters held by an owner. A switch is
// read from the session settings first and then from the settings of the current product, so it is
// off when neither gives an answer. The utilities object is created on the first request and
// shared by later callers.
const qor::ModelSettings* CurrentModelSettings() {
  qor::Product* product = qor::Product::Current();
  return product ? &product->GetSettings() : nullptr;
}

} // namespace

QORPLMParameterUtilities::QORPLMParameterUtilities() = default;
QORPLMParameterUtilities::~QORPLMParameterUtilities() = default;

bool QORPLMParameterUtilities::DisplayBO() {
  // The optional has three states: a session choice of false wins over a model setting of true,
  // and only an unset one falls through to the model.
  if (const std::optional<bool>& chosen = qor::CurrentSessionSettings().displayBO) return *chosen;
  const qor::ModelSettings* settings = CurrentModelSettings();
  return settings && settings->displayBO;
}

HRESULT QORPLMParameterUtilities::GetPLMParameterUtilities(QORPLMParameterUtilities*& utilities) {
  // Never released: the process's one set of utilities.
  static QORPLMParameterUtilities* instance = [] {
    auto* created = new QORPLMParameterUtilities();
    QORMarkPermanent(created);
    return created;
  }();
  // Each call adds a reference for its caller.
  instance->AddRef();
  utilities = instance;
  return S_OK;
}

bool QORPLMParameterUtilities::IsParameterReorderActive() {
  if (const std::optional<bool>& chosen = qor::CurrentSessionSettings().parameterReorder) return *chosen;
  const qor::ModelSettings* settings = CurrentModelSettings();
  return settings && settings->parameterReorder;
}

HRESULT QORPLMParameterUtilities::ListChildParameters(const QORBaseUnknown_var& owner,
                                                      QORListValQORBaseUnknown_var& parameters) {
  qor::ProductNode* node = qor::NodeOf(owner.get());
  // The list is untouched when the owner is refused.
  if (!node || !node->HoldsParameters()) return E_INVALIDARG;
  for (const qor::ProductNode_var& child : node->ChildParameters()) {
    // Parameters are appended, so entries already in the caller's list stay.
    parameters.Append(QORBaseUnknown_var(static_cast<QORBaseUnknown*>(child.get())));
  }
  return S_OK;
}

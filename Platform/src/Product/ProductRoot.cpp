// The root object of a product and its publications.
#include "Product/ProductRoot.h"

#include "Framework/QORCatalog.h"
#include "Framework/QORDiagnostics.h"
#include "Product/NavigationInstance.h"
#include "Product/ParameterDictionary.h"

#include <algorithm>
#include <utility>

namespace qor {

namespace {

constexpr const char* kPublicationCatalog = "PLMPublications";

/// Records a publication error with its catalog message (or the English text when the catalog
/// lacks it) and answers the result that stands for it.
HRESULT PublicationError(const char* key, const std::vector<QORUnicodeString>& parameters,
                         const QORUnicodeString& englishText) {
  QORUnicodeString message = QORMsgCatalog::BuildMessage(kPublicationCatalog, key, parameters.data(),
                                                         static_cast<int>(parameters.size()), englishText);
  if (message.IsEmpty()) message = englishText;
  auto error = QORHandle<QORError>::Adopt(new QORError(key, kPublicationCatalog, message));
  return QORError::GetReturn(2, error.get(), nullptr, "ProductRoot", __LINE__);
}

ModelParameter* PublishableParameter(QORBaseUnknown* target) {
  ProductNode* node = NodeOf(target);
  if (auto* instance = dynamic_cast<NavigationInstance*>(node)) return instance->ResolvedParameter();
  return dynamic_cast<ModelParameter*>(node);
}

} // namespace

ProductRoot::ProductRoot(std::string id, std::string title) : ModelObject(std::move(id), std::move(title)) {}

ProductRoot::~ProductRoot() = default;

HRESULT ProductRoot::CreatePublication(int, const QORIType_var& type, const QORUnicodeString& name,
                                       const QORILinkableObject_var& target, PLMIPublication_var& publication, void*) {
  publication = nullptr;
  if (name.IsEmpty()) {
    return PublicationError("PublicationNameEmpty", {}, "A publication needs a name.");
  }
  if (FindPort(name.Utf8())) {
    return PublicationError(
        "PublicationNameUsed", {name, QORUnicodeString(Id())},
        QORUnicodeString("A publication named \"" + name.Utf8() + "\" already exists on " + Id() + "."));
  }
  const TypeNode* portType = TypeNode::Of(type.get());
  if (!portType || !portType->IsKindOfName(kParameterPortTypeName)) {
    return PublicationError("PublicationTypeInvalid", {}, "A publication must be a parameter port.");
  }
  ModelParameter* parameter = PublishableParameter(target.get());
  if (!parameter || parameter->Top() != this) {
    return PublicationError("PublicationTargetInvalid", {}, "Only a parameter of this product can be published.");
  }
  NotePublicationChange(*this);
  publication = PLMIPublication_var(static_cast<PLMIPublication*>(AddPort(name.Utf8(), parameter)));
  return S_OK;
}

HRESULT ProductRoot::RemovePublication(const PLMIPublication_var& publication) {
  ProductNode* node = NodeOf(publication.get());
  auto held = std::find_if(_ports.begin(), _ports.end(),
                           [node](const QORHandle<ParameterPort>& port) { return port.get() == node; });
  if (!node || held == _ports.end()) return E_INVALIDARG;
  NotePublicationChange(*this);
  QORHandle<ParameterPort> removed = *held;
  _ports.erase(held);
  removed->Detach();
  return S_OK;
}

int ProductRoot::GetPublicationCount() {
  return static_cast<int>(_ports.size());
}

HRESULT ProductRoot::GetPublication(int position, PLMIPublication_var& publication) {
  publication = nullptr;
  if (position < 1 || position > GetPublicationCount()) return E_INVALIDARG;
  publication =
      PLMIPublication_var::Share(static_cast<PLMIPublication*>(_ports[static_cast<std::size_t>(position - 1)].get()));
  return S_OK;
}

ParameterPort* ProductRoot::FindPort(const std::string& name) const {
  for (const QORHandle<ParameterPort>& port : _ports) {
    if (port->Id() == name) return port.get();
  }
  return nullptr;
}

ParameterPort* ProductRoot::AddPort(const std::string& name, ModelParameter* target) {
  auto port = QORHandle<ParameterPort>::Adopt(new ParameterPort(name, this, target));
  _ports.push_back(port);
  return port.get();
}

void ProductRoot::RestorePublications(const std::vector<std::pair<std::string, ModelParameter*>>& publications) {
  std::vector<QORHandle<ParameterPort>> old = std::move(_ports);
  _ports.clear();
  for (const auto& [name, target] : publications) {
    auto same = std::find_if(old.begin(), old.end(), [&](const QORHandle<ParameterPort>& port) {
      return port->Id() == name && port->Target() == target;
    });
    if (same == old.end()) {
      AddPort(name, target);
      continue;
    }
    _ports.push_back(*same);
    old.erase(same);
  }
  for (const QORHandle<ParameterPort>& port : old)
    port->Detach();
}

void ProductRoot::Detach() {
  std::vector<QORHandle<ParameterPort>> ports = std::move(_ports);
  _ports.clear();
  for (const QORHandle<ParameterPort>& port : ports)
    port->Detach();
  ModelObject::Detach();
}

} // namespace qor

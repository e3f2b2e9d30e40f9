// The root object of a product: the publication holder, which keeps the product's parameter ports.
#pragma once

#include "Parameters/QORPublications.h"
#include "Product/ChangeNotes.h"
#include "Product/ModelObject.h"
#include "Product/ParameterPort.h"

#include <memory>
#include <span>
#include <string_view>

namespace qor {

class NavigationInstance;
class ProductFormulas;

class ProductRoot final : public ModelObject, public PLMIPublications {
public:
  static const char* ClassName() { return "ProductRoot"; }

  ProductRoot(std::string id, std::string title);

  /// A new port named `name` pointing at the parameter behind `target` (a navigation instance
  /// stands for its parameter). Refused with an error object (QORError::QORGetLastError) for an
  /// empty name, a name already used here, a type that is not the port type, or a target that is
  /// no parameter of this product.
  HRESULT CreatePublication(int reserved, const QORIType_var& type, const QORUnicodeString& name,
                            const QORILinkableObject_var& target, PLMIPublication_var& publication,
                            void* reservedOut) override;
  /// E_INVALIDARG when the publication is not one of this holder's.
  HRESULT RemovePublication(const PLMIPublication_var& publication) override;
  int GetPublicationCount() override;
  HRESULT GetPublication(int position, PLMIPublication_var& publication) override;

  const std::vector<QORHandle<ParameterPort>>& Ports() const { return _ports; }
  /// The port of that name, or null.
  ParameterPort* FindPort(std::string_view name) const;
  /// Adds a port without any check (the model file reader has checked it).
  ParameterPort* AddPort(const std::string& name, ModelParameter* target);
  /// Makes room for `count` more ports (a model file's publications).
  void ReservePorts(std::size_t count);
  /// The ports pointing at `target` (borrowed), in publication order; empty when none does.
  std::span<ParameterPort* const> PortsPointingAt(const ProductNode* target) const;

  /// Records that `instance`, a navigation instance of this product, names its target; the model
  /// file reader calls it once per instance, in tree order.
  void IndexNavigation(NavigationInstance& instance);
  /// The navigation instances of this product that name `target` directly (borrowed), in tree
  /// order; empty when none does.
  std::span<NavigationInstance* const> InstancesPointingAt(const ProductNode* target) const;

  /// Makes the publications those of `publications` (name and target), in that order: a port
  /// still named and pointing alike is kept, the others are cut, the missing ones made. For undo
  /// and redo of recorded changes; nothing is checked or recorded.
  void RestorePublications(const std::vector<std::pair<std::string, ModelParameter*>>& publications);

  /// The change recording that runs on this product (borrowed), or null.
  ChangeListener* GetChangeListener() const { return _changeListener; }
  void SetChangeListener(ChangeListener* listener) { _changeListener = listener; }
  /// The product's formulas (borrowed from the product), told of every change; null while the
  /// product is being read.
  ProductFormulas* GetFormulas() const { return _formulas; }
  void SetFormulas(ProductFormulas* formulas) { _formulas = formulas; }

  void Detach() override;

protected:
  ~ProductRoot() override;

private:
  /// Adds `port` to the ports and their indexes, all or nothing.
  void Keep(const QORHandle<ParameterPort>& port);

  std::vector<QORHandle<ParameterPort>> _ports;
  /// Lookups by name and by target, so that many publications and long navigation chains cost no
  /// more per entry than a few.
  struct Indexes;
  std::unique_ptr<Indexes> _indexes;

  ChangeListener* _changeListener = nullptr;
  ProductFormulas* _formulas = nullptr;
};

} // namespace qor

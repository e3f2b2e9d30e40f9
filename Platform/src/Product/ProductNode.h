// The common part of the nodes of a product's tree: objects, parameters, instances, ports.
//
// A node knows its owner (borrowed: the owner holds the node) and holds its child parameters.
#pragma once

#include "Framework/QORExtensions.h"
#include "Parameters/QORIPLMParameter.h"
#include "Product/CompactStorage.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class ProductNode;
using ProductNode_var = QORHandle<ProductNode>;

class ProductNode : public QORIInstance, public QORIPLMComponent, public QORILinkableObject {
public:
  static const char* ClassName() { return "ProductNode"; }

  /// `className` is what IsA answers (the implementation class of a model file entry).
  ProductNode(std::string id, std::string_view className);

  const char* IsA() const override { return _className.c_str(); }
  /// The meta-class of the class name, or a plain name comparison when it has none.
  int IsAKindOf(const char* name) const override;
  QORMetaClass* GetMetaObject() const override;

  /// The owner; a failure and null for the root or a node detached from its product.
  HRESULT GetOwnerObject(QORBaseUnknown_var& owner) override;
  /// The title, or the id when the title is empty.
  QORUnicodeString GetDisplayName() override;
  QORUnicodeString GetComponentId() override;

  const std::string& Id() const { return _id; }
  const std::string& ClassNameOfEntry() const { return _className.Str(); }
  /// The title kept by objects and parameters ("" for the others).
  virtual std::string Title() const { return ""; }
  /// The owner (borrowed), or null.
  ProductNode* Owner() const { return _owner; }
  /// The topmost node above this one (itself for the root).
  ProductNode* Top();
  /// The ids from the topmost node down to this one joined by '/' (a node without owner, the root
  /// or a node cut from its product, answers its id).
  virtual std::string Path() const;

  /// True for nodes that hold child parameters (objects and aggregations).
  virtual bool HoldsParameters() const { return false; }
  /// The child parameters and navigation instances, in order (empty for the others).
  const std::vector<ProductNode_var>& ChildParameters() const;
  /// True when one of the child parameters holds child parameters of its own. Known without
  /// looking at the children, so that a view of a million parameters knows at once that none of
  /// their rows unfolds.
  bool HasNestedParameters() const;
  /// Takes the child parameters (and an object's sub-objects) read from a model file in one go
  /// and becomes their owner, indexing them by id once. Ids must be unique among them all: when
  /// one is not, nothing is taken and the answer is the first child whose id an earlier one
  /// already holds (parameters counted before sub-objects); null when all is well.
  ProductNode* AdoptChildren(std::vector<ProductNode_var>&& parameters, std::vector<ProductNode_var>&& objects = {});
  /// Puts the child parameters in `order`; false (and nothing changed) unless it holds exactly the
  /// same children.
  bool ReorderChildParameters(const std::vector<ProductNode*>& order);

  /// The child parameter or child object with that id, or null, in O(log n) of the children.
  ProductNode* FindChild(std::string_view id) const;

  /// The sub-objects (objects only; empty for the others).
  const std::vector<ProductNode_var>& ChildObjectList() const;

  /// Cuts the node from its product when the product ends: it forgets its owner and releases what
  /// it holds, so that nodes still referenced elsewhere stay safe to use.
  virtual void Detach();

protected:
  ~ProductNode() override;
  void SetOwner(ProductNode* owner) { _owner = owner; }

private:
  /// What a node that holds children keeps (leaves, most of a product, keep none): its lists and
  /// an index of them by id.
  struct Children;

  std::string _id;
  InternedName _className;
  ProductNode* _owner = nullptr;
  std::unique_ptr<Children> _children;
};

/// The product node behind an object handed to the services (any of its interfaces), or null.
ProductNode* NodeOf(QORBaseUnknown* object);

} // namespace qor

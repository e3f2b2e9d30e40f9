// The common part of the nodes of a product's tree: objects, parameters, instances, ports.
//
// A node knows its owner (borrowed: the owner holds the node) and holds its child parameters.
#pragma once

#include "Framework/QORExtensions.h"
#include "Parameters/QORIPLMParameter.h"

#include <string>
#include <vector>

namespace qor {

class ProductNode;
using ProductNode_var = QORHandle<ProductNode>;

class ProductNode : public QORIInstance, public QORIPLMComponent, public QORILinkableObject {
public:
  static const char* ClassName() { return "ProductNode"; }

  /// `className` is what IsA answers (the implementation class of a model file entry).
  ProductNode(std::string id, std::string className);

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
  const std::string& ClassNameOfEntry() const { return _className; }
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
  const std::vector<ProductNode_var>& ChildParameters() const { return _parameters; }
  /// Appends a child parameter and becomes its owner.
  void AddChildParameter(const ProductNode_var& child);
  /// Puts the child parameters in `order`; false (and nothing changed) unless it holds exactly the
  /// same children.
  bool ReorderChildParameters(const std::vector<ProductNode*>& order);

  /// The child parameter or child object with that id, or null.
  virtual ProductNode* FindChild(const std::string& id) const;

  /// Cuts the node from its product when the product ends: it forgets its owner and releases what
  /// it holds, so that nodes still referenced elsewhere stay safe to use.
  virtual void Detach();

protected:
  ~ProductNode() override;
  void SetOwner(ProductNode* owner) { _owner = owner; }
  /// Makes this node the owner of `child` (which the caller keeps in one of its lists).
  void BecomeOwnerOf(ProductNode& child) { child._owner = this; }
  static void ForgetOwner(ProductNode& child) { child._owner = nullptr; }

private:
  std::string _id;
  std::string _className;
  ProductNode* _owner = nullptr;
  std::vector<ProductNode_var> _parameters;
};

/// The product node behind an object handed to the services (any of its interfaces), or null.
ProductNode* NodeOf(QORBaseUnknown* object);

} // namespace qor

// What the writers of a product say before they change it, for the change recording that runs on
// the product (Platform/ProductChanges.h), if any.
#pragma once

namespace qor {

class ModelParameter;
struct ParameterState;
class ProductNode;
class ProductRoot;

/// Told before each change, while the state it changes is still the old one.
class ChangeListener {
public:
  virtual void BeforeParameterChange(ModelParameter& parameter) = 0;
  virtual void BeforeOrderChange(ProductNode& owner) = 0;
  virtual void BeforePublicationChange(ProductRoot& root) = 0;

protected:
  ~ChangeListener() = default;
};

/// Each tells the listener of the node's product (found through its root); nothing happens for a
/// node cut from its product or a product that no one records.
void NoteParameterChange(ModelParameter& parameter);
void NoteOrderChange(ProductNode& owner);
void NotePublicationChange(ProductRoot& root);
/// Told before a parameter's state is put back as `next` (undo, redo, reload), which no change
/// recording hears of: the product's formulas follow it.
void NoteRestore(ModelParameter& parameter, const ParameterState& next);

} // namespace qor

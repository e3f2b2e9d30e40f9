// What a stretch of work changed in a product, kept so that it can be taken back and done again.
// A front end records each command it runs, then undoes and redoes it by the states it changed,
// and refreshes only what changed.
#pragma once

#include "Framework/QORBaseUnknown.h"

#include <memory>
#include <vector>

namespace qor {

class Product;

/// The parameters, child orders and publications a stretch of work changed, each as it was
/// before and after. It holds references on what it names, so it stays safe after its product
/// ends (then undoing or redoing it changes nothing that anyone sees).
class QOR_PLATFORM_API ProductChange {
public:
  ProductChange();
  ~ProductChange();
  ProductChange(ProductChange&&) noexcept;
  ProductChange& operator=(ProductChange&&) noexcept;

  /// True when the work left everything as it found it (states written back to what they were
  /// count as unchanged).
  bool IsEmpty() const;
  /// Puts back what the work changed as it was before; nothing is recorded as a parameter write:
  /// these are states the writers themselves made.
  void Undo() const;
  /// Puts back what the work changed as it was after.
  void Redo() const;

  /// The parameters whose state changed (borrowed nodes, as Product::Find gives them).
  std::vector<QORBaseUnknown*> ChangedParameters() const;
  /// An owner whose child parameters were put in another order, and the first and last position
  /// (from 0) whose child differs between the two orders.
  struct Reorder {
    QORBaseUnknown* owner = nullptr;
    int first = 0;
    int last = 0;
  };
  std::vector<Reorder> Reorders() const;
  enum class Side { Before, After };
  /// The owner's child parameters from `first` to `last` of `reorder` (one of Reorders()) as the
  /// work found them or left them: a view that showed one order tells which row went where.
  std::vector<QORBaseUnknown*> ReorderedChildren(const Reorder& reorder, Side side) const;
  /// The parts of the work that are now neither as it left them nor as it found them: someone
  /// changed them since. Undoing (`side` After: they should be as the work left them) or redoing
  /// (Before) the work over them would take that later change back.
  struct Drift {
    std::vector<QORBaseUnknown*> parameters;
    std::vector<QORBaseUnknown*> owners;
    bool publications = false;
    bool IsEmpty() const { return parameters.empty() && owners.empty() && !publications; }
  };
  Drift DriftFrom(Side side) const;

  /// Takes in what `later` changed after this work: a part both changed keeps how this work found
  /// it and how `later` left it; a part left as this work found it is dropped.
  void Absorb(ProductChange&& later);

  /// True when publications of the root were created or removed.
  bool PublicationsChanged() const;
  /// The parameters that gained or lost a publication.
  std::vector<QORBaseUnknown*> PublicationTargets() const;
  /// The number of publications before and after the work (equal when they did not change).
  int PublicationCountBefore() const;
  int PublicationCountAfter() const;

  struct Data;

private:
  friend class ChangeRecording;
  std::unique_ptr<Data> _data;
};

/// Records what changes in a product from construction until Finish. A recording started while
/// another runs on the same product records its own part, and the outer one still sees it.
class QOR_PLATFORM_API ChangeRecording {
public:
  explicit ChangeRecording(Product& product);
  /// Stops recording (what was recorded and not finished is dropped).
  ~ChangeRecording();
  ChangeRecording(const ChangeRecording&) = delete;
  ChangeRecording& operator=(const ChangeRecording&) = delete;

  /// Stops recording and gives what changed; a second call gives an empty change.
  ProductChange Finish();

private:
  class Collector;
  std::unique_ptr<Collector> _collector;
};

} // namespace qor

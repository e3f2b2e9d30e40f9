// Every parameter of a product as one list, holder by holder: the root's parameters, those of its
// aggregations, then each sub-object's, depth first, each holder's in its order. What the table
// shows product-wide and what an export of the whole product writes.
#pragma once

#include "Framework/QORBaseUnknown.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace zundrel {

class ParameterGroups {
public:
  /// The parameters of one holder (an object or an aggregation), from `first` in the list.
  struct Group {
    QORBaseUnknown* holder = nullptr;
    int first = 0;
    int count = 0;
  };

  /// Reads the holders of the product whose root is `root` (null: none). It looks at the holders,
  /// not at each parameter: a product of a million parameters in a few objects is read at once.
  /// The list follows reorders by itself (a holder keeps its count); a product whose holders come
  /// or go is read again.
  void Build(QORBaseUnknown* root);
  void Clear();

  int RowCount() const { return _rows; }
  const std::vector<Group>& Groups() const { return _groups; }
  /// The parameter at `row`, or null out of range (borrowed).
  QORBaseUnknown* NodeAt(int row) const;
  /// The holder of the parameter at `row`, or null out of range.
  QORBaseUnknown* HolderAt(int row) const;
  /// The row of `node`, or -1 when its holder is none of the list's; `hint` is the row where the
  /// caller saw it last (see qor::tree::PositionInOwner).
  int RowOfNode(QORBaseUnknown* node, int hint = -1) const;
  /// The group of `holder`, or null.
  const Group* GroupOf(const QORBaseUnknown* holder) const;

private:
  const Group* GroupAt(int row) const;

  std::vector<Group> _groups;
  std::unordered_map<const QORBaseUnknown*, std::size_t> _groupOf;
  int _rows = 0;
};

} // namespace zundrel

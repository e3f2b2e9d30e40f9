// Every parameter of a product as one list, holder by holder.
#include "Exchange/ParameterGroups.h"

#include "Platform/ProductTree.h"

#include <algorithm>

namespace zundrel {

// Numbers the parameters of a product tree as consecutive rows, so that a flat list can stand for
// the tree. Build walks the tree once and gives each holder of parameters one block of rows; the
// lookups then turn a row into its block and node, or a node back into its row. Rows hold only as
// long as the tree keeps the parameter counts Build saw.
void ParameterGroups::Clear() {
  _groups.clear();
  _groupOf.clear();
  _rows = 0;
}

void ParameterGroups::Build(QORBaseUnknown* root) {
  Clear();
  if (!root) return;
  // Depth first: a holder, then its aggregations (in their order), then its sub-objects.
  std::vector<QORBaseUnknown*> waiting{root};
  while (!waiting.empty()) {
    QORBaseUnknown* holder = waiting.back();
    waiting.pop_back();
    const int count = qor::tree::CountChildParameters(holder);
    if (count > 0) {
      // For a holder met twice, emplace keeps the index of its first group.
      _groupOf.emplace(holder, _groups.size());
      _groups.push_back(Group{holder, _rows, count});
      _rows += count;
    }
    std::vector<QORBaseUnknown*> next;
    if (qor::tree::HasNestedParameters(holder)) {
      for (int position = 0; position < count; ++position) {
        QORBaseUnknown* parameter = qor::tree::ChildParameterAt(holder, position);
        if (qor::tree::CountChildParameters(parameter) > 0) next.push_back(parameter);
      }
    }
    for (int position = 0; position < qor::tree::CountChildObjects(holder); ++position)
      next.push_back(qor::tree::ChildObjectAt(holder, position));
    // Pushed in reverse because the stack is popped from its back: the first of next is visited
    // first, with its whole subtree before its siblings.
    waiting.insert(waiting.end(), next.rbegin(), next.rend());
  }
}

const ParameterGroups::Group* ParameterGroups::GroupAt(int row) const {
  if (row < 0 || row >= _rows) return nullptr;
  // Groups are never empty, so their first rows strictly increase. With groups starting at 0 and
  // 3, row 2 stops at the second and steps back to the first; row 3 stops at the end and steps
  // back to the second.
  auto after = std::upper_bound(_groups.begin(), _groups.end(), row,
                                [](int wanted, const Group& group) { return wanted < group.first; });
  return after == _groups.begin() ? nullptr : &*(after - 1);
}

QORBaseUnknown* ParameterGroups::NodeAt(int row) const {
  const Group* group = GroupAt(row);
  return group ? qor::tree::ChildParameterAt(group->holder, row - group->first) : nullptr;
}

QORBaseUnknown* ParameterGroups::HolderAt(int row) const {
  const Group* group = GroupAt(row);
  return group ? group->holder : nullptr;
}

const ParameterGroups::Group* ParameterGroups::GroupOf(const QORBaseUnknown* holder) const {
  auto found = _groupOf.find(holder);
  return found == _groupOf.end() ? nullptr : &_groups[found->second];
}

int ParameterGroups::RowOfNode(QORBaseUnknown* node, int hint) const {
  if (!node) return -1;
  const Group* group = GroupOf(qor::tree::OwnerOf(node));
  if (!group) return -1;
  // The hint is a row of the whole list; it becomes a position only if it falls in this group,
  // else -1.
  const int inGroup = hint >= group->first && hint < group->first + group->count ? hint - group->first : -1;
  const int position = qor::tree::PositionInOwner(node, inGroup);
  return position < 0 ? -1 : group->first + position;
}

} // namespace zundrel

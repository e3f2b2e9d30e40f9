// The graph of a product's revisions, walked from a head.
#include "Repository/RevisionGraph.h"

namespace qor::repository {

RevisionGraph RevisionGraph::Read(Transaction& transaction, const std::string& root) {
  RevisionGraph graph;
  // Slot 0 stands for "no revision", so that a revision's number is its index.
  graph._parents.assign(1, 0);
  graph._merged.assign(1, 0);
  transaction.Run("SELECT revision, parent, merged FROM revisions WHERE root = $1 ORDER BY revision", {root},
                  [&](const SqlRow& row) {
                    const auto number = static_cast<std::size_t>(row.Integer(0));
                    if (number >= graph._parents.size()) {
                      graph._parents.resize(number + 1, 0);
                      graph._merged.resize(number + 1, 0);
                    }
                    graph._parents[number] = row.IsNull(1) ? 0 : row.Integer(1);
                    graph._merged[number] = row.IsNull(2) ? 0 : row.Integer(2);
                  });
  return graph;
}

std::vector<bool> RevisionGraph::Reach(std::int64_t from) const {
  std::vector<bool> reached(_parents.size(), false);
  std::vector<std::int64_t> next;
  if (Holds(from)) next.push_back(from);
  while (!next.empty()) {
    const std::int64_t number = next.back();
    next.pop_back();
    // Drops the zeros of missing parents and merges, and revisions met by another way. With 2 and
    // 3 both on 1, and 4 on 3 merging 2, Reach(4) marks 4, 2, 1, 3 and meets 1 a second time
    // without walking on from it.
    if (!Holds(number) || reached[number]) continue;
    reached[number] = true;
    next.push_back(_parents[number]);
    next.push_back(_merged[number]);
  }
  return reached;
}

std::vector<bool> RevisionGraph::FirstParentsAfter(std::int64_t from, std::int64_t ancestor) const {
  std::vector<bool> after(_parents.size(), false);
  std::int64_t number = from;
  for (; Holds(number) && number > ancestor; number = _parents[number])
    after[number] = true;
  // The walk ignores merges and may step past the ancestor: from 5 over 4 to 1, looking for 2, it
  // stops at 1 and gives an empty vector. When `from` is the ancestor, the vector is full length
  // with nothing set.
  if (number != ancestor) return {};
  return after;
}

std::int64_t RevisionGraph::NewestCommon(std::int64_t a, std::int64_t b) const {
  const std::vector<bool> fromA = Reach(a);
  const std::vector<bool> fromB = Reach(b);
  // Counts down, so the first revision found in both sets is the largest and therefore the newest.
  for (std::int64_t number = static_cast<std::int64_t>(_parents.size()) - 1; number > 0; --number)
    if (fromA[number] && fromB[number]) return number;
  return 0;
}

} // namespace qor::repository

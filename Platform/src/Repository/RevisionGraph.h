// The revisions of a product as a graph: each revision's parent on its line (or the revision its
// branch starts from) and, for a merge, the source revision it brought in. Read whole: a few numbers
// a revision. Revision numbers grow along every edge, so that the newest of two sets is its largest.
#pragma once

#include "Repository/Transaction.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor::repository {

class RevisionGraph {
public:
  /// Reads the revisions of `root` in the open transaction.
  static RevisionGraph Read(Transaction& transaction, const std::string& root);

  /// Which revisions `from` reaches through parents and merges, itself included (indexed by number).
  std::vector<bool> Reach(std::int64_t from) const;
  /// The revisions after `ancestor` on the first parents from `from` back to it (a line's own, then
  /// the lines it starts from), indexed by number; empty when `ancestor` is not on that path.
  std::vector<bool> FirstParentsAfter(std::int64_t from, std::int64_t ancestor) const;
  /// The newest revision both `a` and `b` reach; 0 when there is none.
  std::int64_t NewestCommon(std::int64_t a, std::int64_t b) const;
  /// Whether `number` is a revision of the product.
  bool Holds(std::int64_t number) const { return number > 0 && number < static_cast<std::int64_t>(_parents.size()); }
  std::int64_t Parent(std::int64_t number) const { return Holds(number) ? _parents[number] : 0; }
  std::int64_t Merged(std::int64_t number) const { return Holds(number) ? _merged[number] : 0; }

private:
  // By revision number; 0 for none.
  std::vector<std::int64_t> _parents;
  std::vector<std::int64_t> _merged;
};

} // namespace qor::repository

// The rows of one line of a product read as they are, and put back to what they were at an earlier
// revision of the line: what the states of heads, versions and revisions, loads and new branches
// are made from.
#pragma once

#include "Platform/ProductState.h"
#include "Repository/Rows.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor::repository {

/// A node's row with the revisions that last changed its entry and its order.
struct StoredNode {
  NodeRow row;
  std::int64_t version = 0;
  std::int64_t orderVersion = 0;
};

/// What a line holds: the product's settings, the line's nodes and publications.
struct LineRows {
  std::string settings;
  LineHead head;
  std::vector<StoredNode> nodes;
  std::vector<PublicationState> publications;
};

/// Reads the rows of a line; fails the transaction when the product or the line is not there.
LineRows ReadLineRows(Transaction& transaction, const LineKey& key);

/// What a line's revisions after a revision changed, each part once with what it held before the
/// first of them and after the last: a parameter's entry, an owner's order, the publications.
struct Rewind {
  struct Part {
    std::string kind;
    std::string path;
    std::string before;
    std::string after;
  };
  std::vector<Part> parts;

  /// Adds a change row read in the order of revisions; `seen` finds the part's earlier changes.
  void Add(std::unordered_map<std::string, std::size_t>& seen, std::string_view kind, std::string_view path,
           std::string_view before, std::string_view after);
};

/// The parts that the revisions of the line after `revision` changed.
Rewind ChangesSince(Transaction& transaction, const LineKey& key, std::int64_t revision);

/// The parts that the revisions of `revisions` (indexed by number) after `revision` changed, of
/// whichever line: a line's state is the one its first parents left, so that rewinding it along
/// them leads back to any revision on that path.
Rewind ChangesOf(Transaction& transaction, const std::string& root, std::int64_t revision,
                 const std::vector<bool>& revisions);

/// Puts `rows` back as they were at `revision`: each part as it was before the rewind's changes,
/// with `revision` as the version of what was put back.
void Apply(const Rewind& rewind, std::int64_t revision, LineRows& rows);

/// `state` as it was before the rewind's changes: what a line's state was at an earlier revision,
/// made from its state without reading or ordering its rows again.
ProductState Rewound(const ProductState& state, const Rewind& rewind);
/// `state` with the rewind's changes made again: from the state at a revision, the state of a line
/// whose first parents lead back to it.
ProductState Forwarded(const ProductState& state, const Rewind& rewind);

/// The state that the rows describe (the rows are taken). `error` is set when they do not make one.
ProductState StateOfLine(LineRows rows, std::string& error);

} // namespace qor::repository

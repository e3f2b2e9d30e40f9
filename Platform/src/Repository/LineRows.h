// The rows of one line of a product read as they are, and put back to what they were at an earlier
// revision of the line: what the states of heads, versions and revisions, loads and new branches
// are made from.
#pragma once

#include "Platform/ProductState.h"
#include "Repository/Rows.h"

#include <cstdint>
#include <string>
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
/// first of them: a parameter's entry, an owner's order, the publications.
struct Rewind {
  struct Part {
    std::string kind;
    std::string path;
    std::string before;
  };
  std::vector<Part> parts;
};

/// The parts that the revisions of the line after `revision` changed.
Rewind ChangesSince(Transaction& transaction, const LineKey& key, std::int64_t revision);

/// Puts `rows` back as they were at `revision`: each part as it was before the rewind's changes,
/// with `revision` as the version of what was put back.
void Apply(const Rewind& rewind, std::int64_t revision, LineRows& rows);

/// The state that the rows describe (the rows are taken). `error` is set when they do not make one.
ProductState StateOfLine(LineRows rows, std::string& error);

} // namespace qor::repository

// What a product's history holds besides one line of revisions: its lines (the main line and the
// branches started from it), the versions that name revisions and never change, with their release
// states, and what an address's `@NAME` or `@N` turned out to name.
#pragma once

#include "Framework/QORTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

enum class PointKind : std::uint8_t { MainLine, Branch, Version, Revision };

/// What an address names once the repository has looked its name up.
struct ProductPoint {
  PointKind kind = PointKind::MainLine;
  /// The branch's or version's name; "" for the main line and a revision.
  std::string name;
  /// A line's head when read, a version's revision, or the revision named.
  std::int64_t revision = 0;
  /// The line that revision is on, or the line itself ("" for the main line).
  std::string line;

  /// A version or a revision: it never changes.
  bool ReadOnly() const { return kind == PointKind::Version || kind == PointKind::Revision; }
};

/// "the main line", "branch trial", "version v1 (revision 7)", "revision 7".
QOR_PLATFORM_API std::string DescribePoint(const ProductPoint& point);

enum class VersionState : std::uint8_t { InWork, Released, Obsolete };

/// "in work", "released", "obsolete": the words of the repository's rows and of reports.
QOR_PLATFORM_API std::string_view VersionStateName(VersionState state);

struct VersionStateChange {
  VersionState state = VersionState::InWork;
  /// Who moved it: on PostgreSQL the login; on SQLite the author's label.
  std::string by;
  /// The login the store knew (PostgreSQL's session_user; the process's on SQLite).
  std::string login;
  /// UTC, ISO 8601 with milliseconds.
  std::string at;
};

struct VersionInfo {
  std::string name;
  std::int64_t revision = 0;
  std::string message;
  std::string createdBy;
  std::string createdAt;
  /// Oldest first: the first is its making, "in work"; the last is its state now.
  std::vector<VersionStateChange> states;

  VersionState State() const { return states.empty() ? VersionState::InWork : states.back().state; }
};

/// The main line or a branch.
struct LineInfo {
  /// "" for the main line.
  std::string name;
  std::int64_t head = 0;
  /// The revision a branch starts from (0 for the main line) and the line that revision is on.
  std::int64_t fromRevision = 0;
  std::string fromLine;
  std::string createdBy;
  std::string createdAt;
};

} // namespace qor

// Reading resolutions, and choosing the one that fits a conflict.
#include "Revisions/MergeResolutions.h"

#include "ModelFile/ModelFileReader.h"
#include "Platform/ProductCompare.h"

#include <algorithm>

namespace qor {

namespace {

// Knowing the real field names lets ParseResolution tell a field after a colon from a colon that
// belongs to an id.
bool IsFieldName(std::string_view name) {
  if (name == kOrderField || name == kChildrenField || name == kPublicationsField) return true;
  for (ModelFields container : {ModelFields::Entry, ModelFields::Object, ModelFields::Settings}) {
    const std::vector<std::string_view> names = ModelFieldNames(container);
    if (std::find(names.begin(), names.end(), name) != names.end()) return true;
  }
  return false;
}

} // namespace

std::string_view MergeSideName(MergeSide side) {
  return side == MergeSide::Ours ? "ours" : "theirs";
}

std::optional<MergeResolution> ParseResolution(std::string_view side, std::string_view target, std::string& error) {
  MergeResolution resolution;
  if (side == "ours") {
    resolution.side = MergeSide::Ours;
  } else if (side == "theirs") {
    resolution.side = MergeSide::Theirs;
  } else {
    // Quoted in place: GCC 12 at -O3 warns falsely (-Wrestrict) on a short literal joined to a
    // string.
    error = std::string(side);
    error.insert(error.begin(), '\'');
    error += "' is no side of a merge: write ours or theirs";
    return std::nullopt;
  }
  // With no target the path stays unset, which ResolvedSide takes as fitting every conflict.
  if (target.empty()) return resolution;
  const std::size_t colon = target.rfind(':');
  const std::size_t slash = target.rfind('/');
  // The last colon splits off a field only when it comes after the last slash and a known field
  // name follows; otherwise the whole target is a path. "Bracket/Length:value" gives the path
  // "Bracket/Length" and the field "value". A target that starts with the colon gives a path that
  // is set but empty, which is how a settings field is named.
  const bool field = colon != std::string_view::npos && (slash == std::string_view::npos || colon > slash) &&
                     IsFieldName(target.substr(colon + 1));
  resolution.path = std::string(field ? target.substr(0, colon) : target);
  if (field) resolution.field = std::string(target.substr(colon + 1));
  return resolution;
}

std::optional<MergeSide> ResolvedSide(const std::vector<MergeResolution>& resolutions, std::string_view path,
                                      std::string_view field) {
  std::optional<MergeSide> side;
  // How narrow the best fit so far is: by field first, then by the length of its path.
  std::pair<int, std::size_t> best{-1, 0};
  for (const MergeResolution& resolution : resolutions) {
    std::pair<int, std::size_t> narrowness{0, 0};
    if (resolution.path) {
      if (!resolution.field.empty()) {
        // A resolution with a field fits that very node and field, not the nodes below, and never
        // a conflict of a whole node, whose field is empty.
        if (*resolution.path != path || resolution.field != field) continue;
        narrowness = {2, resolution.path->size()};
      } else {
        // Settings conflicts have an empty path and lie under no node, so a node's path cannot
        // decide them.
        if (path.empty() || !IsAtOrUnder(path, *resolution.path)) continue;
        narrowness = {1, resolution.path->size()};
      }
    }
    // Pairs compare by their first number, then by length. For "value" at "Bracket/Length", no
    // target scores {0, 0}, "Bracket" {1, 7}, "Bracket/Length" {1, 14} and "Bracket/Length:value"
    // {2, 14}. Of equals the later one wins.
    if (narrowness >= best) {
      best = narrowness;
      side = resolution.side;
    }
  }
  return side;
}

} // namespace qor

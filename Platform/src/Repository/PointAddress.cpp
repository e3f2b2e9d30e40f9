// `URL#ROOT@NAME` and `URL#ROOT@N`: the last '@' after the '#' starts the name, and a name of digits
// alone is a revision's number, so that branches and versions are named with something else.
#include "Repository/PointAddress.h"

#include "Platform/ShownText.h"

#include <charconv>

namespace qor {

namespace {

/// The longest name of a branch or version, in bytes (the schema checks it too).
constexpr std::size_t kLongestName = 200;

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

/// "'NAME'" and `why` after it. Appended piece by piece, so that the bench preset builds with GCC 12
/// at -O3 (false -Wrestrict on a literal joined to a temporary string).
std::string Quoted(std::string_view name, std::string_view why) {
  std::string text = "'";
  text += EscapeControls(name);
  text += "' ";
  text += why;
  return text;
}

} // namespace

std::string PointNameProblem(std::string_view name) {
  if (name.empty()) return "a name of a branch or version cannot be empty";
  if (AllDigits(name))
    return Quoted(name, "is all digits, which names a revision: a branch's or version's name holds something else too");
  if (name.find('@') != std::string_view::npos)
    return Quoted(name, "holds an '@', which starts the name in URL#ROOT@NAME");
  if (HoldsControls(name))
    return "a name of a branch or version cannot hold a control character: " + EscapeControls(name);
  if (name.size() > kLongestName)
    return "a name of a branch or version holds at most " + std::to_string(kLongestName) + " bytes";
  return "";
}

bool ReadPoint(std::string_view text, ProductAddress& address, std::string& error) {
  const std::size_t at = text.rfind('@');
  const std::string_view root = text.substr(0, at);
  if (root.empty()) {
    error = "no product root after the '#' (write URL#ROOT, such as sqlite:team.db#Bracket)";
    return false;
  }
  address.root = std::string(root);
  address.name.clear();
  address.revision = 0;
  if (at == std::string_view::npos) return true;
  const std::string_view name = text.substr(at + 1);
  if (name.empty()) return true; // the main line of a root that holds an '@'
  if (AllDigits(name)) {
    const auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), address.revision);
    if (failure != std::errc() || end != name.data() + name.size() || address.revision < 1) {
      error = Quoted(text.substr(at), "names no revision: revisions are numbered from 1");
      address.revision = 0;
      return false;
    }
    return true;
  }
  if (std::string problem = PointNameProblem(name); !problem.empty()) {
    error = problem;
    return false;
  }
  address.name = std::string(name);
  return true;
}

std::string PointSuffix(const ProductAddress& address) {
  // Appended piece by piece (see Quoted).
  std::string suffix;
  if (address.revision > 0) {
    const std::string number = std::to_string(address.revision);
    suffix.push_back('@');
    suffix.append(number);
  } else if (!address.name.empty() || address.root.find('@') != std::string::npos) {
    suffix.push_back('@');
    suffix.append(address.name);
  }
  return suffix;
}

std::string DescribePoint(const ProductPoint& point) {
  switch (point.kind) {
  case PointKind::MainLine:
    return "the main line";
  case PointKind::Branch:
    return "branch " + point.name;
  case PointKind::Version:
    return "version " + point.name + " (revision " + std::to_string(point.revision) + ")";
  case PointKind::Revision:
    break;
  }
  return "revision " + std::to_string(point.revision);
}

} // namespace qor

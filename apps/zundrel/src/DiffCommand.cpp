// The diff command: the states of both products read, compared, and the difference printed.
#include "DiffCommand.h"

#include "Platform/ProductCompare.h"
#include "Platform/Repository.h"

#include <iostream>
#include <new>

namespace zundrel {

namespace {

// Loads two product states, compares them and turns the outcome into an exit status. Messages
// about failures go to the error stream, so standard output carries only the difference.
constexpr int kEqual = 0;
constexpr int kDifferent = 1;
constexpr int kCannotCompare = 2;

} // namespace

int RunDiff(const std::string& before, const std::string& after, const std::string& path, bool json,
            const StateLoader& read) {
  try {
    std::string error;
    std::optional<qor::ProductState> first = read(before, error);
    // The second product is read only if the first was, so `error` still tells of the first
    // failure and testing `second` covers both.
    std::optional<qor::ProductState> second = first ? read(after, error) : std::nullopt;
    if (!second) {
      std::cerr << error << '\n';
      return kCannotCompare;
    }
    const qor::ProductState& old = *first;
    const qor::ProductState& now = *second;
    // A path found in just one state goes on to the comparison; only one missing from both is
    // refused, instead of passing for equality.
    if (!path.empty() && !old.Find(path) && !now.Find(path)) {
      std::cerr << "zundrel diff: nothing at '" << path << "' in " << qor::MaskPassword(before) << " or "
                << qor::MaskPassword(after) << '\n';
      return kCannotCompare;
    }
    const qor::ProductDifference difference = qor::CompareStates(old, now, path);
    std::cout << (json ? qor::DifferenceJson(difference, qor::MaskPassword(before), qor::MaskPassword(after))
                       : qor::DifferenceText(difference));
    return difference.Empty() ? kEqual : kDifferent;
  } catch (const std::bad_alloc&) {
    std::cerr << "zundrel diff: not enough memory\n";
    return kCannotCompare;
  }
}

} // namespace zundrel

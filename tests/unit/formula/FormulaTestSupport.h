// What the formula tests share: a product of a few objects and parameters to resolve names in.
#pragma once

#include "Formula/Formula.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor::formula::testing {

// Gives the formula tests a fixed set of typed parameters and a one-call way to compile against
// them. CompileFor passes the text, the wanted type and a shared ProductNames to Compile, which
// can ask that resolver for names by id or by path. Magnitude builds the dimensioned types for the
// resolver and for the tests, and falls back to Real when the name is not found.
inline ValueType Magnitude(std::string_view name) {
  const MagnitudeDefinition* magnitude = FindMagnitudeDefinition(name);
  return magnitude ? ValueType::Of(*magnitude) : ValueType::Real();
}

/// The parameters of a small product, by path; a formula's own object is "Bracket". Keys are the
/// positions in the list, from 1.
class ProductNames : public NameResolver {
public:
  ProductNames() {
    Add("Bracket/Length", Magnitude("Length"));
    Add("Bracket/Width", Magnitude("Length"));
    Add("Bracket/Pitch", Magnitude("Length"));
    Add("Bracket/Area", Magnitude("Area"));
    Add("Bracket/Volume", Magnitude("Volume"));
    Add("Bracket/Density", Magnitude("Density"));
    Add("Bracket/Mass", Magnitude("Mass"));
    Add("Bracket/Time", Magnitude("Time"));
    Add("Bracket/Angle", Magnitude("Angle"));
    Add("Bracket/Force", Magnitude("Force"));
    Add("Bracket/Pressure", Magnitude("Pressure"));
    Add("Bracket/Torque", Magnitude("Torque"));
    Add("Bracket/Speed", Magnitude("Velocity"));
    Add("Bracket/Frequency", Magnitude("Frequency"));
    Add("Bracket/Count", ValueType::Integer());
    Add("Bracket/Ratio", ValueType::Real());
    Add("Bracket/Painted", ValueType::Boolean());
    Add("Bracket/Label", ValueType::String());
    Add("Bracket/Arm.1", Magnitude("Length"));
    Add("Bracket/pi", ValueType::Real());
    Add("Bracket/Arm/Width", Magnitude("Length"));
    Add("Bracket/Épaisseur", Magnitude("Length"));
  }

  void Add(std::string path, ValueType type) {
    // Taken before the insertion, so the first path gets 1. Paths must be distinct: emplace
    // ignores a repeated one, and the next new path would then receive the key computed for it.
    const ParameterKey key = _paths.size() + 1;
    _paths.emplace(std::move(path), ResolvedName{key, type});
  }

  std::optional<ResolvedName> FindInOwnObject(std::string_view id) const override {
    // An id is looked up as a path below the formula's own object: "Length" becomes
    // "Bracket/Length".
    return FindByPath("Bracket/" + std::string(id));
  }
  std::optional<ResolvedName> FindByPath(std::string_view path) const override {
    auto found = _paths.find(std::string(path));
    if (found == _paths.end()) return std::nullopt;
    return found->second;
  }

  // Throws std::out_of_range for a path that was not added, unlike the finders, which return
  // nullopt.
  ParameterKey KeyOf(const std::string& path) const { return _paths.at(path).key; }

private:
  std::map<std::string, ResolvedName, std::less<>> _paths;
};

inline CompileResult CompileFor(std::string_view text, const ValueType& wanted) {
  // Built on the first call and then shared; being const, it cannot carry changes from one test to
  // the next.
  static const ProductNames names;
  return Compile(text, wanted, names);
}

} // namespace qor::formula::testing

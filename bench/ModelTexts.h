// Model texts built in memory for the benchmarks, and the numbers they hold.
#pragma once

#include <string>
#include <vector>

namespace bench {

/// The length every panel benchmark edits.
inline constexpr const char* kLengthPath = "Bracket/Length";

/// The numbers a panel shows for a list of `count` entries, in millimetres: 1.25, 2.5, 3.75...
std::vector<double> ShownNumbers(int count);
/// The same numbers as a person types them ("1.25", "2.5", "3.75"...).
std::vector<std::string> TypedNumbers(int count);

/// A length shown in mm whose value is the first of `count` authorized values.
std::string LengthWithAuthorizedValues(int count);
/// The same between limits of 0 and 1 km that every value keeps, so that OK checks each of them.
std::string LengthWithAuthorizedValuesWithinLimits(int count);
/// A length shown in mm with `count` multiple values.
std::string LengthWithMultipleValues(int count);
/// A length shown in mm with a value and nothing else.
std::string LengthWithValue();
/// A product of `count` parameters of every kind (limits, tolerances, precisions, short lists),
/// spread over sub-objects of 100 parameters each, with a few publications.
std::string ProductWithParameters(int count);

/// A model text and the bytes of the texts its parameters hold (ids, titles, roles, units, string
/// values), which a session keeps whatever its own layout.
struct GeneratedModel {
  std::string text;
  std::size_t textBytes = 0;
};

/// The product of a large model: a root "Bracket" holding `count` parameters "P0", "P1"... of six
/// kinds in turn (Length, Angle, Real, Integer, String, Boolean), the numeric ones with limits and
/// tolerances, about 160 bytes of text each.
GeneratedModel FlatProduct(int count);
/// The same product with a publication "Pub<i>" of each parameter "P<i>".
GeneratedModel FlatProductPublished(int count);
/// A root holding a chain of `count` navigation instances, each naming the next, and the Real
/// parameter the last one names.
GeneratedModel NavigationChain(int count);

} // namespace bench

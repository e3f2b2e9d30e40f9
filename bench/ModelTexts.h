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

} // namespace bench

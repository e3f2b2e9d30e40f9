// The monkey's dice and the texts it types: numbers with and without units, numbers out of any
// range, letters, empty texts, Boolean literals and texts of a hundred characters or more.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zundrel {

/// A random source that gives the same draws for the same seed on every machine.
class MonkeyDice {
public:
  explicit MonkeyDice(std::uint64_t seed) : _engine(seed) {}

  /// A number from 0 to `count` - 1 (0 when `count` is 0).
  std::size_t Below(std::size_t count);
  /// True about `percent` times in a hundred.
  bool Percent(int percent);
  /// A number from `low` to `high`, both included.
  long Between(long low, long high);

private:
  std::mt19937_64 _engine;
};

/// A text a person might type into an editor. `shown` holds texts the panel shows now (combo lines,
/// editor texts), so that entries already listed are typed again now and then.
std::string RandomEntryText(MonkeyDice& dice, const std::vector<std::string>& shown);

} // namespace zundrel

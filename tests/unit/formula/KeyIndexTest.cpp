// The flat index of keys: what it finds after random additions and removals is what a map holds,
// also for keys that collide and for removals that move the keys after them back.
#include "Formula/KeyIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace {

using qor::formula::KeyIndex;
using qor::formula::ParameterKey;

TEST(KeyIndex, FindsWhatAMapHoldsAfterRandomAdditionsAndRemovals) {
  std::mt19937_64 random(5);
  KeyIndex index;
  std::unordered_map<ParameterKey, std::uint32_t> expected;
  // Few distinct keys, some of them addresses a word apart, so that chains form and break.
  auto key = [&] { return (random() % 2 ? 0x7f0000001000ull : 0) + (random() % 3000) * 8; };
  for (std::uint32_t step = 0; step < 200'000; ++step) {
    const ParameterKey k = key();
    if (random() % 3 == 0) {
      index.Erase(k);
      expected.erase(k);
    } else {
      const std::uint32_t given = index.Insert(k, step);
      const auto [at, added] = expected.try_emplace(k, step);
      ASSERT_EQ(given, at->second) << "step " << step;
    }
    if (step % 997 == 0) {
      for (const auto& [held, value] : expected)
        ASSERT_EQ(index.Find(held), value) << "step " << step;
      ASSERT_EQ(index.Size(), expected.size());
    }
  }
  for (ParameterKey k = 0; k < 3000 * 8; k += 8)
    EXPECT_EQ(index.Find(k), expected.contains(k) ? expected[k] : KeyIndex::kNone);
}

} // namespace

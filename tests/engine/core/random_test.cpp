/*
 * Checks the random generator for repeatable sequences, range ends and even spread, with fixed
 * seeds so that each run draws the same numbers.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/random.hpp"

namespace engine {
namespace {

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const float x = a.Value();
    EXPECT_EQ(x, b.Value());
    differs |= x != c.Value();
  }
  EXPECT_TRUE(differs);
}

TEST(RandomTest, ValueStaysInTheClosedUnitRange) {
  Random r(7);
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 200000; ++i) {
    const float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // With 200000 draws both ends of the range should be approached closely, which a generator stuck
  // in a narrower band would fail.
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
}

TEST(RandomTest, IntegerRangeIsHalfOpenAndUniform) {
  Random r(3);
  std::map<int, int> counts;
  for (int i = 0; i < 60000; ++i) counts[r.Range(2, 5)]++;
  EXPECT_EQ(counts.size(), 3u);
  for (auto [value, count] : counts) {
    EXPECT_GE(value, 2);
    EXPECT_LT(value, 5);
    // Three values share 60000 draws, so 20000 each; the margin of 600 is about five standard
    // deviations.
    EXPECT_NEAR(count, 20000, 600);
  }
}

TEST(RandomTest, AnEmptyOrReversedIntegerRangeGivesItsLowerBound) {
  Random r(3);
  // Equal bounds and reversed ones, such as 5 and 1, leave nothing to pick from, so the first
  // argument comes back.
  for (auto [a, b] : {std::pair{0, 0}, std::pair{4, 4}, std::pair{5, 1}, std::pair{-2, -3}}) {
    EXPECT_EQ(r.Range(a, b), a);
  }
  EXPECT_EQ(r.Range(0, 1), 0);
  std::set<int> seen;
  for (int i = 0; i < 100; ++i) seen.insert(r.Range(-1, 1));
  EXPECT_EQ(seen, (std::set<int>{-1, 0}));
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
  Random r(11);
  for (int i = 0; i < 10000; ++i) {
    const float v = r.Range(2.0f, 3.0f);
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 3.0f);
  }
  EXPECT_FLOAT_EQ(r.Range(1.5f, 1.5f), 1.5f);
}

}  // namespace
}  // namespace engine

/*
 * Checks the random numbers that the connect4 search draws on: how 32 raw bits become a float,
 * what the float and integer ranges may return, and that a seed fixes the sequence. Each test
 * builds its own generators from constant seeds, so a statistical bound gives the same verdict on
 * each run of the same algorithm.
 */
#include "connect4/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace sobremesa::connect4 {
namespace {

TEST(Random, UnitValueReachesBothEnds) {
    EXPECT_EQ(Random::UnitFromBits(0), 0.0f);
    EXPECT_EQ(Random::UnitFromBits(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(Random::UnitFromBits(0xFFu), 0.0f);  // only the top 24 bits count
    // The top 24 bits here are 0xFFFFFE, one step below the largest value, so 1.0 needs all 24 of
    // them set.
    EXPECT_LT(Random::UnitFromBits(0xFFFFFEFFu), 1.0f);
    EXPECT_FLOAT_EQ(Random::UnitFromBits(0x80000000u), 0.5f);
}

TEST(Random, ValuesStayInTheUnitIntervalAndSpreadOverIt) {
    Random random(42);
    std::array<std::int32_t, 10> deciles{};
    for (std::int32_t i = 0; i < 100000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // Value() may return exactly 1.0, and 1.0 * 10 would index one past the array, so that
        // case joins the last decile; 0.37 goes to index 3.
        ++deciles[static_cast<std::size_t>(v >= 1.0f ? 9 : static_cast<std::int32_t>(v * 10.0f))];
    }
    for (const std::int32_t count : deciles) {
        // A decile expects 10000 of the 100000 draws with a standard deviation near 95, so 500
        // leaves more than five deviations.
        EXPECT_NEAR(count, 10000, 500);
    }
}

TEST(Random, FloatRangeStaysBetweenItsEnds) {
    Random random(7);
    for (const auto& [min, max] : std::vector<std::array<float, 2>>{{-2.5f, 4.0f}, {3.0f, 3.0f}, {5.0f, 1.0f}}) {
        for (std::int32_t i = 0; i < 1000; ++i) {
            const float v = random.Range(min, max);
            EXPECT_GE(v, std::min(min, max));
            EXPECT_LE(v, std::max(min, max));
        }
    }
}

TEST(Random, IntegerRangeGivesItsLowerEndWhenEmpty) {
    Random random(1);
    // INT_MIN - INT_MAX overflows 32 bits, so an empty range cannot be recognised by the sign of a
    // plain 32-bit difference.
    for (const auto& [min, max] : std::vector<std::array<std::int32_t, 2>>{
             {5, 5}, {5, 3}, {0, 0}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MIN}, {-4, -9}}) {
        EXPECT_EQ(random.Range(min, max), min) << min << " " << max;
    }
}

TEST(Random, IntegerRangeIsHalfOpenAndEven) {
    Random random(99);
    for (const auto& [min, max] : std::vector<std::array<std::int32_t, 2>>{{0, 7}, {-3, 2}, {30000, 30003}, {6, 7}}) {
        std::vector<std::int32_t> counts(static_cast<std::size_t>(max - min), 0);
        // Draws scale with the width, so each value expects 7000: {-3, 2} holds 5 values and gets
        // 35000 draws.
        const std::int32_t draws = 7000 * (max - min);
        for (std::int32_t i = 0; i < draws; ++i) {
            const std::int32_t v = random.Range(min, max);
            ASSERT_GE(v, min);
            ASSERT_LT(v, max);
            ++counts[static_cast<std::size_t>(v - min)];
        }
        for (const std::int32_t count : counts) {
            EXPECT_NEAR(count, 7000, 400) << "range [" << min << ", " << max << ")";
        }
    }
}

TEST(Random, WidestIntegerRangeStaysInside) {
    Random random(5);
    bool negative = false;
    bool positive = false;
    for (std::int32_t i = 0; i < 1000; ++i) {
        // This range holds 2^32 - 1 values, more than a signed 32-bit width can express.
        const std::int32_t v = random.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, TheSeedDeterminesTheSequence) {
    Random a(123);
    Random b(123);
    Random c(124);
    bool differs = false;
    for (std::int32_t i = 0; i < 64; ++i) {
        const std::uint64_t x = a.NextU64();
        EXPECT_EQ(x, b.NextU64());
        differs = differs || x != c.NextU64();
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace sobremesa::connect4

/*
 * Checks a list that keeps up to four ints inline and moves to the heap beyond that, by comparing
 * its contents with a std::vector built from the same formula. The parameterised tests repeat each
 * property at sizes on both sides of that limit, so inline and heap storage face the same demands.
 * The plain tests cover aliasing, empty lists, absent values and equality across storage kinds.
 */
#include "rules/checkers/small_list.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <utility>
#include <vector>

namespace sobremesa::checkers {
namespace {

using List = SmallList<int, 4>;

// The values (1, 8, 15, 22, ...) are all different, so a lost, repeated or swapped element shows
// up. `Expected` must keep the same formula.
List Filled(int n) {
    List list;
    for (int i = 0; i < n; ++i) {
        list.push_back(i * 7 + 1);
    }
    return list;
}

std::vector<int> Expected(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(i * 7 + 1);
    }
    return v;
}

// Sizes around the inline capacity: empty, inside, full, just past it, far past it.
class SmallListSizes : public ::testing::TestWithParam<int> {};

TEST_P(SmallListSizes, KeepsValuesInOrderAcrossTheMoveToTheHeap) {
    const int n = GetParam();
    const List list = Filled(n);
    EXPECT_EQ(list.to_vector(), Expected(n));
    EXPECT_EQ(list.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(list.spilled(), n > 4);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(list[static_cast<std::size_t>(i)], i * 7 + 1);
    }
}

TEST_P(SmallListSizes, CopiesAreIndependent) {
    const int n = GetParam();
    List original = Filled(n);
    List copy = original;
    // Each list gets its own extra value, so shared storage would show in one of the two
    // comparisons.
    copy.push_back(-1);
    original.push_back(-2);
    std::vector<int> expectedCopy = Expected(n);
    expectedCopy.push_back(-1);
    std::vector<int> expectedOriginal = Expected(n);
    expectedOriginal.push_back(-2);
    EXPECT_EQ(copy.to_vector(), expectedCopy);
    EXPECT_EQ(original.to_vector(), expectedOriginal);

    // Nine elements put the target on the heap first, so assignment has to replace old contents
    // with a list that may be shorter (n = 0) or longer (n = 100).
    List assigned = Filled(9);
    assigned = original;
    EXPECT_EQ(assigned.to_vector(), expectedOriginal);
}

TEST_P(SmallListSizes, MovingLeavesTheSourceEmptyAndUsable) {
    const int n = GetParam();
    List source = Filled(n);
    List moved = std::move(source);
    EXPECT_EQ(moved.to_vector(), Expected(n));
    EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move): SmallList leaves a moved-from list empty
    source.push_back(5);
    EXPECT_EQ(source.to_vector(), std::vector<int>{5});

    List target = Filled(6);
    target = std::move(moved);
    EXPECT_EQ(target.to_vector(), Expected(n));
    target.push_back(99);
    EXPECT_EQ(target.back(), 99);
}

TEST_P(SmallListSizes, AppendingItselfDoublesTheList) {
    const int n = GetParam();
    List list = Filled(n);
    // The list is read while it grows: with n = 3 it goes from 3 to 6 elements and crosses the
    // inline limit during the append.
    list.append(list);
    std::vector<int> expected = Expected(n);
    const std::vector<int> once = expected;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(list.to_vector(), expected);
}

INSTANTIATE_TEST_SUITE_P(AroundInlineCapacity, SmallListSizes, ::testing::Values(0, 1, 3, 4, 5, 13, 100));

TEST(SmallList, PushingAnElementOfItselfWhileGrowing) {
    List list = Filled(4);
    list.push_back(list[0]);  // the reference points into storage that is about to move
    // Index 4 is the 1 pushed just before, which gives the second trailing 1.
    list.push_back(list[4]);
    EXPECT_EQ(list.to_vector(), (std::vector<int>{1, 8, 15, 22, 1, 1}));
}

TEST(SmallList, PopBackOnEmptyDoesNothing) {
    List list;
    list.pop_back();
    EXPECT_TRUE(list.empty());
    list.push_back(3);
    list.pop_back();
    // This second pop meets an empty list; the size is unsigned, so an unguarded decrement would
    // wrap.
    list.pop_back();
    EXPECT_EQ(list.size(), 0U);
}

TEST(SmallList, SearchAndRemoval) {
    List list{4, 9, 4, 2, 4, 7};
    EXPECT_TRUE(list.contains(9));
    EXPECT_FALSE(list.contains(5));
    EXPECT_EQ(list.index_of(2), 3);
    EXPECT_EQ(list.index_of(5), -1);
    EXPECT_EQ(list.remove(4), 3U);
    EXPECT_EQ(list.to_vector(), (std::vector<int>{9, 2, 7}));
    list.erase(list.begin() + 1);
    EXPECT_EQ(list.to_vector(), (std::vector<int>{9, 7}));
    list.erase(list.end());  // past the end: nothing
    EXPECT_EQ(list.to_vector(), (std::vector<int>{9, 7}));
}

TEST(SmallList, EqualityComparesValuesNotStorage) {
    List inlineList{1, 2, 3};
    List grown = Filled(10);
    grown.clear();
    grown.append(inlineList);
    // Three values would fit inline, so this confirms that `clear` kept the heap storage and the
    // comparison really spans both kinds.
    EXPECT_TRUE(grown.spilled());
    EXPECT_EQ(grown, inlineList);
    grown.push_back(4);
    EXPECT_FALSE(grown == inlineList);
}

}  // namespace
}  // namespace sobremesa::checkers

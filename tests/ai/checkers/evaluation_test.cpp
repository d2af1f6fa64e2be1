/*
 * Checks three board helpers on small hand-made positions: the score of one side's pieces, the
 * list of legal first steps, and a copied board with one piece moved. The score cases share one
 * parameterized test, and their expected values are sums that can be redone by hand. Squares are
 * numbered row * 10 + column, so 44 is row 4, column 4.
 */
#include "ai/checkers/evaluation.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fixtures.hpp"

namespace sobremesa::checkers {
namespace {

using testing::Grid;

struct EvaluationCase {
  std::string name;
  Tabletop grid;
  std::int32_t player;
  float expected;
  // GoogleTest finds this by argument-dependent lookup, so a failing case shows its name and not
  // the raw bytes of the struct.
  friend void PrintTo(const EvaluationCase& c, std::ostream* os) { *os << c.name; }
};

class Evaluation : public ::testing::TestWithParam<EvaluationCase> {};

TEST_P(Evaluation, ScoresTheOwnPieces) {
  EXPECT_FLOAT_EQ(EvaluateTabletop(GetParam().grid, GetParam().player), GetParam().expected);
}

// Terms add up per piece: a lone man on 44 scores 5 + 2.5 = 7.5, and an opponent man on 55 with 33
// empty takes off 3, leaving 4.5. The opening is 20 * 5 + 5 * 7 + 3 * 3 + 12 * 3 = 180.
INSTANTIATE_TEST_SUITE_P(
    Positions, Evaluation,
    ::testing::Values(
        // 20 men, 5 on the back row (+7 each), 3 other edge men, 12 covered interior men.
        EvaluationCase{"OpeningForPlayer1", OpeningTabletop(), 1, 180.0f},
        EvaluationCase{"OpeningForPlayer2", OpeningTabletop(), 2, 180.0f},
        EvaluationCase{"LoneManInTheBox", Grid({{44, 1}}), 1, 7.5f},
        EvaluationCase{"ManThatAnOpponentManCanJump", Grid({{44, 1}, {55, 2}}), 1, 4.5f},
        // Two jump lines (-6), and the two kings cover the man (+3): kings of either side cover.
        EvaluationCase{"ManBetweenTwoOpponentKings", Grid({{44, 1}, {55, 2, true}, {53, 2, true}}), 1, 4.5f},
        EvaluationCase{"TheSameForPlayer2", Grid({{44, 1}, {55, 2}}), 2, 4.5f},
        EvaluationCase{"OpponentPiecesAreNotScored", Grid({{44, 1}, {11, 2}, {13, 2, true}}), 1, 7.5f},
        EvaluationCase{"BackRowManOfPlayer1", Grid({{2, 1}}), 1, 5.0f + 3.0f + 4.0f},
        EvaluationCase{"BackRowManOfPlayer2", Grid({{97, 2}}), 2, 5.0f + 3.0f + 4.0f},
        EvaluationCase{"FarRowKingIsOnlyAnEdgePiece", Grid({{93, 1, true}}), 1, 7.75f + 3.0f},
        EvaluationCase{"EdgeManOnTheMiddleRows", Grid({{40, 1}}), 1, 5.0f + 0.5f + 3.0f},
        EvaluationCase{"ManCoveredFromBehind", Grid({{33, 1}, {22, 1}, {24, 1}}), 1, (5.0f + 3.0f) + 2 * (5.0f + 0.0f)},
        EvaluationCase{"ManThatCanBeJumpedFromBehind", Grid({{33, 1}, {22, 2}}), 1, 5.0f - 3.0f},
        // A jump line needs the landing square empty.
        EvaluationCase{"BlockedJumpLine", Grid({{33, 1}, {22, 2}, {44, 2}}), 1, 5.0f - 0.0f},
        EvaluationCase{"NoOwnPieces", Grid({{44, 2}}), 1, 0.0f}));

TEST(FirstSteps, AreTheLegalFirstStepsInRulesOrder) {
  const std::vector<engine::IVec2> steps = FirstSteps(1, OpeningTabletop());
  // Ordered by start square, then by landing square. The men on 31 to 37 have two steps each and
  // 39 has one, since column 9 is the edge.
  const std::vector<engine::IVec2> expected = {{31, 40}, {31, 42}, {33, 42}, {33, 44}, {35, 44},
                                               {35, 46}, {37, 46}, {37, 48}, {39, 48}};
  EXPECT_EQ(steps, expected);
  // With a capture due only the first landing square of the longest capture is offered.
  EXPECT_EQ(FirstSteps(1, Grid({{33, 1}, {42, 2}, {44, 2}, {66, 2}, {0, 1}})), (std::vector<engine::IVec2>{{33, 55}}));
}

TEST(MovedCopy, LeavesTheOriginalAndCrownsOnTheFarRow) {
  const Tabletop before = Grid({{84, 1}});
  // Row 9 is the far row for player 1, so the man from 84 must arrive on 95 as a king.
  const Tabletop after = MovedCopy(84, 95, before);
  EXPECT_EQ(before, Grid({{84, 1}}));
  EXPECT_EQ(At(after, 95).player, 1);
  EXPECT_TRUE(At(after, 95).king);
  EXPECT_EQ(At(after, 84).player, 0);
}

}  // namespace
}  // namespace sobremesa::checkers

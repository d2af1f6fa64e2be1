/*
 * Checks the queries behind move generation: how many pieces one piece can take, where it may
 * land, what it jumps, which pieces may move and which square lies beyond a target. A longest
 * capture decides the rest: Moves gives landings that lead to it, and plain moves appear only when
 * there is none. Each query takes the pieces already taken and the direction of the last jump,
 * with (0, 0) for a start. Hand-written cases come first, then random positions compared with a
 * separate reference generator.
 */
#include "rules/checkers/move_generation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "reference_rules.hpp"
#include "test_boards.hpp"

namespace sobremesa::checkers {
namespace {

using support::operator<<;

using support::BoardWith;
using support::Placed;
using support::King;
using support::Man;
using support::ToVector;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Squares = std::vector<int32_t>;

// Pieces are written over the chosen starting grid, so with the opening they replace what stood on
// their squares.
Tabletop Build(const std::vector<Placed>& pieces, bool opening) {
    Tabletop tabletop = opening ? OpeningTabletop() : EmptyTabletop();
    for (const Placed& p : pieces) {
        At(tabletop, p.square) = Cell{p.player, true, p.king};
    }
    return tabletop;
}

// One piece examined on a position: every query that a case states.
struct GenerationCase {
    const char* name;
    bool opening;  // start from the opening position instead of an empty board
    std::vector<Placed> pieces;
    int32_t pos;
    // The greatest number of pieces this piece can take in one sequence, 0 when it has no capture.
    int32_t eatensCount;
    Squares moves;                        // Moves with all false
    // For the optional fields, no value means the case says nothing and the query is skipped,
    // while an empty list demands an empty answer.
    std::optional<Squares> movesAll;      // Moves with all true
    std::optional<Squares> eatensAll;     // Eatens with all true
    std::optional<Squares> eatensFirst;   // Eatens with all false
};

class Generation : public ::testing::TestWithParam<GenerationCase> {};

// Runs up to four different queries on the same piece, so one position shows how count, landings
// and captured squares fit together.
TEST_P(Generation, AnswersEveryQueryOfThePiece) {
    const GenerationCase& c = GetParam();
    const Tabletop tabletop = Build(c.pieces, c.opening);
    const Cell origen = At(tabletop, c.pos);
    const int x = c.pos / TAM;
    const int y = c.pos % TAM;
    // One list is shared by all the queries and is checked to be empty at the end: a search that
    // adds pieces on its way down has to take them off again.
    SquareList addeds;
    EXPECT_EQ(EatensCount(origen, x, y, addeds, tabletop, 0, 0), c.eatensCount);
    EXPECT_THAT(ToVector(Moves(origen, x, y, addeds, false, tabletop, 0, 0)), ElementsAreArray(c.moves));
    if (c.movesAll) {
        EXPECT_THAT(ToVector(Moves(origen, x, y, addeds, true, tabletop, 0, 0)), ElementsAreArray(*c.movesAll));
    }
    if (c.eatensAll) {
        EXPECT_THAT(ToVector(Eatens(origen, x, y, addeds, true, tabletop, 0, 0)), ElementsAreArray(*c.eatensAll));
    }
    if (c.eatensFirst) {
        EXPECT_THAT(ToVector(Eatens(origen, x, y, addeds, false, tabletop, 0, 0)),
                    ElementsAreArray(*c.eatensFirst));
    }
    EXPECT_THAT(ToVector(addeds), IsEmpty());
}

// For the man on 33 with enemies on 42, 44 and 66, the count is 2 and the only landing is 55,
// since going over 42 takes one piece. Eatens still names 42, because it lists what can be jumped,
// not only what leads to the longest sequence. With all set, each landing is followed by its
// continuations: the king on 0 gives 44, 77, 88, 99 and then 55, 77, 88, 99, and 66 is named twice
// as captured, once from each landing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Generation,
    ::testing::Values(
        GenerationCase{"OpeningLeftEdgeMan", true, {}, 31, 0, {40, 42}, Squares{40, 42}, Squares{}, Squares{}},
        GenerationCase{"OpeningRightEdgeMan", true, {}, 39, 0, {48}, Squares{48}, Squares{}, Squares{}},
        GenerationCase{"OpeningPlayerTwoMen", true, {}, 68, 0, {57, 59}, std::nullopt, std::nullopt, std::nullopt},
        GenerationCase{"ManCapturesBackwards", false, {Man(55, 1), Man(44, 2)}, 55, 1, {33}, Squares{33},
                       Squares{44}, Squares{44}},
        GenerationCase{"ManDoubleCaptureBeatsSingle", false, {Man(33, 1), Man(42, 2), Man(44, 2), Man(66, 2)}, 33,
                       2, {55}, Squares{55, 77}, Squares{42, 44, 66}, Squares{42, 44}},
        GenerationCase{"KingWithTwoLandingSquaresBeforeTheSecondCapture", false,
                       {King(0, 1), Man(33, 2), Man(66, 2)}, 0, 2, {44, 55},
                       Squares{44, 77, 88, 99, 55, 77, 88, 99}, Squares{33, 66, 66}, Squares{33}},
        // Every square of every diagonal, nearest first, directions in order; (-1,-1) runs to the corner 0.
        GenerationCase{"KingAloneSlidesOutward", false, {King(44, 1)}, 44, 0,
                       {33, 22, 11, 0, 35, 26, 17, 8, 53, 62, 71, 80, 55, 66, 77, 88, 99}, std::nullopt, Squares{},
                       Squares{}},
        GenerationCase{"KingBetweenTwoMenTakesEitherOne", false, {King(44, 1), Man(33, 2), Man(55, 2)}, 44, 1,
                       {22, 11, 0, 66, 77, 88, 99}, Squares{22, 11, 0, 66, 77, 88, 99}, Squares{55}, Squares{55}},
        // Four landing squares first, then three: the odd direction keeps its entry.
        GenerationCase{"KingEvenDirectionBeforeOddOne", false, {King(55, 1), Man(44, 2), Man(66, 2)}, 55, 1,
                       {33, 22, 11, 0, 77, 88, 99}, std::nullopt, Squares{44, 66}, Squares{44, 66}},
        // The starting square stays occupied: the fourth jump would land on it.
        GenerationCase{"RingBackToTheStartingSquare", false,
                       {Man(22, 1), Man(31, 2), Man(33, 2), Man(51, 2), Man(53, 2)}, 22, 3, {40, 44}, std::nullopt,
                       std::nullopt, std::nullopt},
        // The man reaches row 9 on its first jump but keeps capturing as a man: the piece on 66,
        // which a king on 93 could take, does not count.
        GenerationCase{"ManStaysAManThroughTheFarRow", false, {Man(71, 1), Man(82, 2), Man(66, 2)}, 71, 1, {93},
                       std::nullopt, Squares{82}, std::nullopt},
        GenerationCase{"ManBehindTwoPiecesInARowCannotJump", false, {Man(33, 1), Man(44, 2), Man(55, 2)}, 33, 0,
                       {42}, std::nullopt, Squares{}, std::nullopt},
        GenerationCase{"KingCannotJumpTwoPiecesInARow", false, {King(0, 1), Man(33, 2), Man(44, 2)}, 0, 0, {11, 22},
                       std::nullopt, Squares{}, std::nullopt},
        GenerationCase{"OwnPieceBlocksTheCapture", false, {Man(33, 1), Man(44, 2), Man(55, 1)}, 33, 0, {42},
                       std::nullopt, Squares{}, std::nullopt}),
    support::CaseName{});

// A position and a player, with the squares of the pieces that may move in the order they must be
// listed.
struct FichasCase {
    const char* name;
    bool opening;
    std::vector<Placed> pieces;
    int32_t player;
    Squares expected;
};

class Fichas : public ::testing::TestWithParam<FichasCase> {};

// The choice depends on the whole side: a piece with a shorter capture, or with only plain moves,
// drops out as soon as another piece can take more.
TEST_P(Fichas, ListsThePiecesThatMayMove) {
    const FichasCase& c = GetParam();
    EXPECT_THAT(ToVector(GetFichasToMove(c.player, Build(c.pieces, c.opening))), ElementsAreArray(c.expected));
}

// LongestCaptureWins leaves out 28, which takes one piece, because 33 takes two. The men on 11 and
// 17 take one each and both stay. The player 2 man on 24 is missing because its forward squares 13
// and 15 hold its own men, and the man on 0 is shut in by the one on 11. A man on 91 has no row
// ahead, whereas a king there can go back.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fichas,
    ::testing::Values(
        FichasCase{"OpeningPlayerOne", true, {}, 1, {31, 33, 35, 37, 39}},
        FichasCase{"OpeningPlayerTwo", true, {}, 2, {60, 62, 64, 66, 68}},
        FichasCase{"CaptureIsCompulsory", false, {Man(55, 1), Man(44, 2), Man(11, 1), Man(17, 1)}, 1, {55}},
        FichasCase{"LongestCaptureWins", false,
                   {Man(33, 1), Man(42, 2), Man(44, 2), Man(66, 2), Man(28, 1), Man(37, 2)}, 1, {33}},
        FichasCase{"EqualCapturesAreAllListed", false, {Man(11, 1), Man(22, 2), Man(17, 1), Man(26, 2)}, 1, {11, 17}},
        FichasCase{"BlockedManIsLeftOut", false, {Man(0, 1), Man(11, 1)}, 1, {11}},
        FichasCase{"ManOnTheFarRowCannotMove", false, {Man(91, 1)}, 1, {}},
        FichasCase{"KingMayMoveBackwards", false, {King(91, 1)}, 1, {91}},
        FichasCase{"PlayerTwoManWithOnlyBackwardRoom", false, {Man(24, 2), Man(13, 2), Man(15, 2)}, 2, {13, 15}},
        FichasCase{"EdgeManWithOneForwardSquare", false, {Man(39, 1)}, 1, {39}},
        FichasCase{"NoPieces", false, {Man(44, 2)}, 1, {}}),
    support::CaseName{});

// The direction of the previous jump, the capture count expected after it and the landing squares.
struct DirectionCase {
    int dirx;
    int diry;
    int32_t expected;
    Squares moves;
};

// These cases have no name, so GoogleTest uses this text to describe a failing one.
std::ostream& operator<<(std::ostream& os, const DirectionCase& c) {
    return os << "after a jump in direction (" << c.dirx << ", " << c.diry << ")";
}

class ExcludedDirection : public ::testing::TestWithParam<DirectionCase> {};

// A man on 55 can jump the piece on 44 only in direction (-1,-1); it is not searched
// after a jump in direction (+1,+1), which leaves the man its plain moves.
TEST_P(ExcludedDirection, TheWayBackIsNotSearched) {
    const DirectionCase& c = GetParam();
    const Tabletop tabletop = BoardWith({Man(55, 1), Man(44, 2)});
    SquareList addeds;
    EXPECT_EQ(EatensCount(At(tabletop, 55), 5, 5, addeds, tabletop, c.dirx, c.diry), c.expected);
    EXPECT_THAT(ToVector(Moves(At(tabletop, 55), 5, 5, addeds, false, tabletop, c.dirx, c.diry)),
                ElementsAreArray(c.moves));
}

// Only the exact opposite of the last jump is left out. After (+1, +1) the capture over 44 is not
// found, the count falls to 0 and the plain squares 64 and 66 appear. Going on in the same
// direction (-1, -1), or after a jump along the other diagonal, 44 is still found. (0, 0) is no
// direction and leaves out nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ExcludedDirection,
                         ::testing::Values(DirectionCase{0, 0, 1, {33}}, DirectionCase{+1, +1, 0, {64, 66}},
                                           DirectionCase{-1, -1, 1, {33}}, DirectionCase{-1, +1, 1, {33}},
                                           DirectionCase{+1, -1, 1, {33}}));

// The addeds are the pieces taken earlier in the same sequence. They are still on the grid, so the
// search learns of them from this list alone.
struct AddedsCase {
    const char* name;
    std::vector<Placed> pieces;
    int32_t pos;
    Squares addeds;
    int32_t eatensCount;
    Squares moves;
};

class TakenPieces : public ::testing::TestWithParam<AddedsCase> {};

TEST_P(TakenPieces, AreNeitherJumpedAgainNorPassedOver) {
    const AddedsCase& c = GetParam();
    const Tabletop tabletop = Build(c.pieces, false);
    SquareList addeds;
    for (const int32_t a : c.addeds) {
        addeds.push_back(a);
    }
    // A copy to compare with at the end, since the queries may use the list as working space.
    const SquareList before = addeds;
    const Cell origen = At(tabletop, c.pos);
    EXPECT_EQ(EatensCount(origen, c.pos / TAM, c.pos % TAM, addeds, tabletop, 0, 0), c.eatensCount);
    EXPECT_THAT(ToVector(Moves(origen, c.pos / TAM, c.pos % TAM, addeds, false, tabletop, 0, 0)),
                ElementsAreArray(c.moves));
    // The result is ignored on purpose; the call is made for its effect on addeds, which has to be
    // none.
    Eatens(origen, c.pos / TAM, c.pos % TAM, addeds, true, tabletop, 0, 0);
    EXPECT_EQ(addeds, before);
}

// A taken piece still blocks its diagonal. With 33 taken, the king on 0 has nothing left to do,
// and as a sequence is under way it gets no plain moves either. With 66 taken it can jump 33 and
// stop on 44 or 55, but not go beyond 66. In PlainMovesAreSuppressed the taken piece on 88 is far
// from the man on 31, so it is the filled list itself that removes 40 and 42.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakenPieces,
    ::testing::Values(
        AddedsCase{"NearPieceTakenBlocksTheDiagonal", {King(0, 1), Man(33, 2), Man(66, 2)}, 0, {33}, 0, {}},
        AddedsCase{"FarPieceTakenStopsTheSecondJump", {King(0, 1), Man(33, 2), Man(66, 2)}, 0, {66}, 1, {44, 55}},
        // A sequence in progress lists no plain moves.
        AddedsCase{"PlainMovesAreSuppressed", {Man(31, 1), Man(88, 2)}, 31, {88}, 0, {}},
        AddedsCase{"WithoutASequencePlainMovesStay", {Man(31, 1), Man(88, 2)}, 31, {}, 0, {40, 42}}),
    support::CaseName{});

// A start, a target square and the square expected just behind the target, or -1 for none.
struct PathCase {
    const char* name;
    std::vector<Placed> pieces;
    int32_t orig;
    int32_t eated;
    int32_t expected;
};

class Path : public ::testing::TestWithParam<PathCase> {};

// Follows the diagonal from the start to the target and goes one step further. Squares in between
// must be empty, but the target may be occupied, as it is when a piece is about to be jumped.
TEST_P(Path, FindsTheSquareBeyond) {
    const PathCase& c = GetParam();
    EXPECT_EQ(GetPath(c.orig, c.eated, Build(c.pieces, false)), c.expected);
}

// From 0 to 66 the step is 11, which gives 77. From 62 to 80 the step is 9, which gives 89, and
// from 0 to 99 it gives 110. A result other than -1 is therefore not yet proof of a square on that
// diagonal, or on the board at all. Equal squares, squares off a common diagonal and starts or
// targets outside 0 to 99 give -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Path,
    ::testing::Values(PathCase{"NeighbourOfNeighbour", {}, 33, 55, 66},
                      PathCase{"PieceInBetween", {Man(44, 2)}, 33, 55, -1},
                      PathCase{"NotOnADiagonal", {}, 33, 54, -1},
                      PathCase{"LongDiagonalFree", {}, 0, 66, 77},
                      PathCase{"PieceOnTheSquareItself", {Man(33, 2)}, 0, 33, 44},
                      PathCase{"LongDiagonalBlocked", {Man(33, 2)}, 0, 55, -1},
                      // Computed arithmetically: beyond an edge square the number wraps onto the next row.
                      PathCase{"EdgeSquareGivesANumberOffTheDiagonal", {}, 62, 80, 89},
                      PathCase{"CornerGivesANumberOffTheBoard", {}, 0, 99, 110},
                      PathCase{"SameSquare", {}, 33, 33, -1},
                      PathCase{"SquareOutsideTheBoard", {}, -1, 44, -1},
                      PathCase{"TargetOutsideTheBoard", {}, 44, 100, -1}),
    support::CaseName{});

// Against the separate statement of the rules, on many scattered positions: the
// capture count of each piece, the pieces that may move and the first steps.
TEST(GenerationAgainstReference, RandomPositions) {
    // The fixed seed and the round number in the trace let a failing position be found again.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 400; ++round) {
        // Between 4 and 27 men and up to 4 kings, so both nearly empty and crowded boards occur.
        const int men = 4 + static_cast<int>(rng() % 24);
        const int kings = static_cast<int>(rng() % 5);
        const int32_t player = static_cast<int32_t>(rng() % 2) + 1;
        const Position position = support::RandomPosition(rng, men, kings, player);
        const Tabletop& tabletop = position.tabletop;
        const reference::Board board = reference::FromTabletop(tabletop);
        const std::vector<reference::Move> legal = reference::LegalMoves(board, player);

        // A set holds each origin once in rising order. The comparison below thus also demands
        // that GetFichasToMove lists its squares in rising order and without repeats.
        std::set<int32_t> origins;
        for (const reference::Move& m : legal) {
            origins.insert(m.origin);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_THAT(ToVector(GetFichasToMove(player, tabletop)), ElementsAreArray(origins));

        // All legal moves capture equally many pieces, so the first one gives the length. It is 0
        // for plain moves and when there is no move.
        const std::size_t longest = legal.empty() ? 0 : legal.front().captured.size();
        for (int32_t p = 0; p < SQUARES; ++p) {
            if (At(tabletop, p).player != player) {
                continue;
            }
            SquareList addeds;
            const Cell origen = At(tabletop, p);
            const int32_t count = EatensCount(origen, p / TAM, p % TAM, addeds, tabletop, 0, 0);
            if (origins.count(p) != 0) {
                EXPECT_EQ(static_cast<std::size_t>(count), longest) << "piece on " << p;
                // Several legal moves can share their first step, for example a king's sequences
                // that differ only in the last landing, so the first squares are collected without
                // repeats.
                std::set<int32_t> firstSteps;
                for (const reference::Move& m : legal) {
                    if (m.origin == p) {
                        firstSteps.insert(m.landings.front());
                    }
                }
                const SquareList moves = Moves(origen, p / TAM, p % TAM, addeds, false, tabletop, 0, 0);
                EXPECT_THAT(std::set<int32_t>(moves.begin(), moves.end()), ElementsAreArray(firstSteps))
                    << "piece on " << p;
                // Turning the list into a set hides repeats; the size check finds them.
                EXPECT_EQ(moves.size(), firstSteps.size()) << "piece on " << p;
            } else {
                // A piece that may not move has to fall short of the longest capture. If that is
                // 2, it may still have 0 or 1. If it is 0, the limit is raised to 1, which means
                // the piece must have no capture at all.
                EXPECT_LT(static_cast<std::size_t>(count), std::max<std::size_t>(longest, 1)) << "piece on " << p;
            }
        }
    }
}

// With `all` the destinations are followed by their continuations: every step of
// every longest sequence appears once per distinct way of reaching it, so the
// multiset of the list is that of the last squares of the distinct beginnings
// of the longest sequences.
std::multiset<int32_t> StepsOfLongestSequences(const Tabletop& tabletop, int32_t square) {
    // Sequences that begin alike share their first steps, so each beginning is kept once. For the
    // king on 0 with enemies on 33 and 66, the six sequences have eight beginnings: 44 alone, 44
    // followed by 77, 88 or 99, and the same four ways with 55.
    std::set<std::vector<int>> prefixes;
    for (const std::vector<int>& sequence : reference::LongestSequences(reference::FromTabletop(tabletop), square)) {
        // Starting at 1 leaves out the empty beginning, so back() below has an element to return.
        for (std::size_t k = 1; k <= sequence.size(); ++k) {
            prefixes.insert(std::vector<int>(sequence.begin(), sequence.begin() + static_cast<long>(k)));
        }
    }
    // Repeats matter here: in the same example 77 is counted twice, because it is reached from 44
    // and from 55.
    std::multiset<int32_t> steps;
    for (const std::vector<int>& prefix : prefixes) {
        steps.insert(prefix.back());
    }
    return steps;
}

// Eleven enemy men stand spaced out so that a king has many long routes. The list then outgrows
// the room SquareList has inside the object and must still be complete.
TEST(Generation, ContinuationListsAreCompletePastTheInlineRoom) {
    const Tabletop tabletop = BoardWith({King(0, 1), Man(22, 2), Man(26, 2), Man(62, 2), Man(64, 2), Man(46, 2),
                                         Man(42, 2), Man(24, 2), Man(68, 2), Man(86, 2), Man(48, 2), Man(84, 2)});
    SquareList addeds;
    const SquareList all = Moves(At(tabletop, 0), 0, 0, addeds, true, tabletop, 0, 0);
    // Makes sure the position really passes that limit; otherwise the comparison below would not
    // cover the growth of the list.
    EXPECT_GT(all.size(), SquareList::inline_capacity());
    EXPECT_EQ(std::multiset<int32_t>(all.begin(), all.end()), StepsOfLongestSequences(tabletop, 0));
}

// Repeats the check of the full continuation list on scattered positions. As multisets are
// compared, the order in the list is left open here.
TEST(GenerationAgainstReference, ContinuationListsOfRandomPositions) {
    std::mt19937 rng(77);
    int capturing = 0;
    for (int round = 0; round < 300; ++round) {
        const Position position = support::RandomPosition(rng, 10 + static_cast<int>(rng() % 20),
                                                          static_cast<int>(rng() % 6), 1);
        for (int32_t p = 0; p < SQUARES; ++p) {
            const Cell origen = At(position.tabletop, p);
            // Skips empty and light squares. Pieces of both players are examined whatever the side
            // to move, since the queries ask about one piece and not about whose turn it is.
            if (origen.player != 1 && origen.player != 2) {
                continue;
            }
            SquareList addeds;
            // Without a capture Moves would give plain steps, which are not part of any capturing
            // sequence.
            if (EatensCount(origen, p / TAM, p % TAM, addeds, position.tabletop, 0, 0) == 0) {
                continue;
            }
            ++capturing;
            const SquareList all = Moves(origen, p / TAM, p % TAM, addeds, true, position.tabletop, 0, 0);
            EXPECT_EQ(std::multiset<int32_t>(all.begin(), all.end()), StepsOfLongestSequences(position.tabletop, p))
                << "round " << round << ", piece on " << p;
        }
    }
    EXPECT_GT(capturing, 100);  // the positions did exercise captures
}

}  // namespace
}  // namespace sobremesa::checkers

/*
 * Checks complete moves, each made of an origin, the landing squares in order and the captured
 * squares in order. Hand-written positions pin the generated lists, the single steps they are
 * built from, the application of a move and the legality test. A shared set of sample positions is
 * then compared with a separate reference generator and with the bit board form. The sample games
 * choose their moves from the reference, so the generator under test does not steer which
 * positions it is tested on.
 */
#include "rules/checkers/complete_move.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "reference_rules.hpp"
#include "rules/checkers/bit_board.hpp"
#include "rules/checkers/checkers_board.hpp"
#include "rules/checkers/notation.hpp"
#include "test_boards.hpp"

namespace sobremesa::checkers {
namespace {

using support::operator<<;

using support::BoardWith;
using support::King;
using support::Man;
using support::Placed;
using support::ToVector;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

using Squares = std::vector<int32_t>;

// Landings and captured run in parallel for a capture: entry i of captured is the piece jumped to
// reach landing i. A plain move has one landing and an empty captured list.
CompleteMove Make(int32_t origin, const Squares& landings, const Squares& captured) {
    CompleteMove move;
    move.origin = origin;
    move.landings.append(landings.begin(), landings.end());
    move.captured.append(captured.begin(), captured.end());
    return move;
}

// Starts from an empty board and writes each cell whole, so a later piece on the same square
// replaces an earlier one.
Tabletop Build(const std::vector<Placed>& pieces) {
    Tabletop tabletop = EmptyTabletop();
    for (const Placed& p : pieces) {
        At(tabletop, p.square) = Cell{p.player, true, p.king};
    }
    return tabletop;
}

}  // namespace

// GoogleTest finds PrintTo through the namespace of the argument's type. That lookup does not see
// into an unnamed namespace, which is why the surrounding one is closed before this function and
// opened again after it.
void PrintTo(const CompleteMove& move, std::ostream* os) {
    *os << move.origin << " ->";
    for (const int32_t l : move.landings) {
        *os << ' ' << l;
    }
    *os << " taking";
    for (const int32_t c : move.captured) {
        *os << ' ' << c;
    }
}

namespace {

// Only the front row, 31 to 39, can move. Four men have two forward squares each and 39, on the
// right edge, has just 48, which makes 4 * 2 + 1 = 9. The matcher also checks the order, by origin
// and then by direction.
TEST(CompleteMoves, OpeningHasNinePlainMovesInGenerationOrder) {
    EXPECT_THAT(GetCompleteMoves(1, OpeningTabletop()),
                ElementsAre(Make(31, {40}, {}), Make(31, {42}, {}), Make(33, {42}, {}), Make(33, {44}, {}),
                            Make(35, {44}, {}), Make(35, {46}, {}), Make(37, {46}, {}), Make(37, {48}, {}),
                            Make(39, {48}, {})));
}

struct CaptureCase {
    const char* name;
    std::vector<Placed> pieces;
    int32_t player;
    std::vector<CompleteMove> expected;
};

class Captures : public ::testing::TestWithParam<CaptureCase> {};

// Compares the full list including its order, so a change in the order of directions or landing
// squares shows up here even when the set of moves stays the same.
TEST_P(Captures, AreBuiltStepByStep) {
    const CaptureCase& c = GetParam();
    EXPECT_THAT(GetCompleteMoves(c.player, Build(c.pieces)), ElementsAreArray(c.expected));
}

// In ManTakesTwo the jump over 42 takes one piece and is dropped, because the way over 44 and 66
// takes two. The king on 0 may stop on 44 or 55 and then on 77, 88 or 99, which gives 2 * 3 = 6
// moves. In RingStopsBeforeTheStartingSquare a fourth jump would land on 22, which still counts as
// occupied, so both ways round end after three pieces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Captures,
    ::testing::Values(
        CaptureCase{"ManTakesTwo",
                    {Man(33, 1), Man(42, 2), Man(44, 2), Man(66, 2)},
                    1,
                    {Make(33, {55, 77}, {44, 66})}},
        CaptureCase{"KingChoosesAmongLandingSquares",
                    {King(0, 1), Man(33, 2), Man(66, 2)},
                    1,
                    {Make(0, {44, 77}, {33, 66}), Make(0, {44, 88}, {33, 66}), Make(0, {44, 99}, {33, 66}),
                     Make(0, {55, 77}, {33, 66}), Make(0, {55, 88}, {33, 66}), Make(0, {55, 99}, {33, 66})}},
        CaptureCase{"RingStopsBeforeTheStartingSquare",
                    {Man(22, 1), Man(31, 2), Man(33, 2), Man(51, 2), Man(53, 2)},
                    1,
                    {Make(22, {40, 62, 44}, {31, 51, 53}), Make(22, {44, 62, 40}, {33, 53, 51})}},
        // Both ways round the diamond end on 44, the first landing square: no other square
        // is open for the last step, so the sequence lands there again.
        CaptureCase{"ManRingBackOntoItsFirstLandingSquare",
                    {Man(66, 1), Man(55, 2), Man(53, 2), Man(51, 2), Man(31, 2), Man(33, 2)},
                    1,
                    {Make(66, {44, 22, 40, 62, 44}, {55, 33, 31, 51, 53}),
                     Make(66, {44, 62, 40, 22, 44}, {55, 53, 51, 31, 33})}},
        // A king going round the same way may land beyond 44 instead, so it does; the other way
        // round has only 44 for its last landing.
        CaptureCase{"KingRingAvoidsItsFirstLandingSquare",
                    {King(66, 1), Man(55, 2), Man(53, 2), Man(51, 2), Man(31, 2), Man(33, 2)},
                    1,
                    {Make(66, {44, 22, 40, 62, 35}, {55, 33, 31, 51, 53}),
                     Make(66, {44, 22, 40, 62, 26}, {55, 33, 31, 51, 53}),
                     Make(66, {44, 22, 40, 62, 17}, {55, 33, 31, 51, 53}),
                     Make(66, {44, 22, 40, 62, 8}, {55, 33, 31, 51, 53}),
                     Make(66, {44, 62, 40, 22, 44}, {55, 53, 51, 31, 33})}},
        CaptureCase{"OnlyTheLongestCaptureOfAllPieces",
                    {Man(33, 1), Man(42, 2), Man(44, 2), Man(66, 2), Man(28, 1), Man(37, 2)},
                    1,
                    {Make(33, {55, 77}, {44, 66})}},
        CaptureCase{"PlayerTwoManCapturesBackwardsThroughRowNine",
                    {Man(75, 2), Man(84, 1), Man(82, 1)},
                    2,
                    {Make(75, {93, 71}, {84, 82})}},
        CaptureCase{"NoMoveAtAll", {Man(91, 1), Man(0, 2)}, 1, {}}),
    support::CaseName{});

// The man passes row 9 on 93 and finishes on 75. It captures as a man: a king on 93 could also
// stop beyond 75, on 66 for example, yet 75 is the one landing listed.
TEST(CompleteMoves, ManCrownedInTheMiddleOfASequenceEndsAsAKing) {
    const Tabletop tabletop = BoardWith({Man(71, 1), Man(82, 2), Man(84, 2)});
    const CompleteMoveList moves = GetCompleteMoves(1, tabletop);
    ASSERT_THAT(moves, ElementsAre(Make(71, {93, 75}, {82, 84})));
    Tabletop after = tabletop;
    ApplyMove(after, moves[0]);
    // The last square is not on the far row, so the crown can only come from the stop on 93. Going
    // straight from origin to destination would lose it.
    EXPECT_EQ(At(after, 75), (Cell{1, true, true}));
    EXPECT_EQ(At(after, 93), (Cell{0, true, false}));
}

// Runs one move through both overloads, the board that reports and the bare grid, and expects the
// same position. The path lands on 44 twice, at the first and at the last step.
TEST(CompleteMoves, ApplyingOnTheBoardMovesEachHopThenRemovesTheCapturedInOrder) {
    std::vector<std::string> lines;
    CheckersBoard board([&](std::string_view line) { lines.emplace_back(line); });
    board.tabletop = BoardWith({Man(66, 1), Man(55, 2), Man(53, 2), King(51, 2), Man(31, 2), Man(33, 2), Man(99, 2)});
    const CompleteMove move = Make(66, {44, 22, 40, 62, 44}, {55, 33, 31, 51, 53});
    Tabletop onGrid = board.tabletop;
    ApplyMove(board, move);
    ApplyMove(onGrid, move);
    EXPECT_EQ(board.tabletop, BoardWith({Man(44, 1), Man(99, 2)}));
    EXPECT_EQ(onGrid, board.tabletop);
    // One line per captured piece. Stopping here on a wrong count keeps the loop from reading past
    // the end of move.captured.
    ASSERT_EQ(lines.size(), 5U);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_THAT(lines[i], HasSubstr(std::to_string(move.captured[i])));
    }
    // The grid was assigned directly, so tablero was empty before the move; 100 entries show that
    // applying it refreshed the flat copy too.
    EXPECT_EQ(board.tablero.size(), 100U);
    EXPECT_EQ(board.tablero[44], (Cell{1, true, false}));
}

// The squares already landed on, and the candidates that should remain for the next step.
struct StepCase {
    const char* name;
    Squares movesDone;
    Squares expected;
};

class Steps : public ::testing::TestWithParam<StepCase> {};

// A king that started on 66 stands (for the rules) on 62 after taking 55; 53 lies
// ahead with five landing squares behind it.
TEST_P(Steps, LeaveOutSquaresAlreadyLandedOnUnlessNoneElseRemains) {
    const StepCase& c = GetParam();
    const Tabletop tabletop = BoardWith({King(66, 1), Man(55, 2), Man(53, 2)});
    // The piece on 55 stays on the grid although it has been taken; this list is what marks it as
    // gone for the rules.
    SquareList eateds{55};
    MovePath movesDone;
    movesDone.append(c.movesDone.begin(), c.movesDone.end());
    EXPECT_THAT(ToVector(StepMoves(At(tabletop, 66), 62, eateds, movesDone, tabletop)), ElementsAreArray(c.expected));
    // The list belongs to the caller and must come back unchanged, because it describes the
    // sequence so far.
    EXPECT_THAT(ToVector(eateds), ElementsAre(55));
}

// From 62 over 53 the candidates are 44, 35, 26, 17 and 8, nearest first, and the ones left keep
// that order. The 62 in movesDone is no candidate and changes nothing. When all five have been
// landed on, the full list comes back, which lets a ring close on its first landing square.
INSTANTIATE_TEST_SUITE_P(
    Cases, Steps,
    ::testing::Values(StepCase{"NothingLandedOn", {}, {44, 35, 26, 17, 8}},
                      StepCase{"OneCandidateLandedOn", {44, 62}, {35, 26, 17, 8}},
                      StepCase{"TwoCandidatesLandedOn", {26, 44, 62}, {35, 17, 8}},
                      StepCase{"EveryCandidateLandedOn", {44, 35, 26, 17, 8}, {44, 35, 26, 17, 8}}),
    support::CaseName{});

struct CapturedCase {
    const char* name;
    std::vector<Placed> pieces;
    int32_t from;
    int32_t destino;
    int32_t expected;
};

class CapturedPiece : public ::testing::TestWithParam<CapturedCase> {};

// Looks only at the squares strictly between the two ends, in the direction of travel, and gives
// -1 when there is nothing to report.
TEST_P(CapturedPiece, IsTheFirstPieceOnTheWay) {
    const CapturedCase& c = GetParam();
    EXPECT_EQ(CapturedOnStep(c.from, c.destino, Build(c.pieces)), c.expected);
}

// From 0 to 77 with pieces on 22 and 55 the answer is 22, the nearer one. A piece on the
// destination does not count. Squares not on one diagonal, equal squares and numbers beyond the
// board share the same -1, so the result does not tell those cases apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, CapturedPiece,
    ::testing::Values(CapturedCase{"ManJump", {Man(44, 2)}, 33, 55, 44},
                      CapturedCase{"ManJumpBackwards", {Man(44, 2)}, 55, 33, 44},
                      CapturedCase{"KingFromAfar", {Man(33, 2)}, 0, 77, 33},
                      CapturedCase{"FirstOfTwo", {Man(22, 2), Man(55, 2)}, 0, 77, 22},
                      CapturedCase{"NothingOnTheWay", {Man(99, 2)}, 0, 77, -1},
                      CapturedCase{"DestinationItselfDoesNotCount", {Man(55, 2)}, 33, 55, -1},
                      CapturedCase{"NotADiagonal", {Man(34, 2)}, 33, 35, -1},
                      CapturedCase{"SameSquare", {}, 33, 33, -1},
                      CapturedCase{"OutsideTheBoard", {}, 33, 120, -1}),
    support::CaseName{});

// Only the first step is given; expected is empty when that step does not begin a legal move.
struct ControllerCase {
    const char* name;
    std::vector<Placed> pieces;
    int32_t from;
    int32_t to;
    std::optional<CompleteMove> expected;
};

class Controller : public ::testing::TestWithParam<ControllerCase> {};

// No player is passed, so the side has to follow from the piece standing on the origin. After the
// given first step, the nearest candidate in direction order completes the sequence.
TEST_P(Controller, TakesTheFirstCandidateForEveryFurtherStep) {
    const ControllerCase& c = GetParam();
    EXPECT_EQ(ControllerMove(c.from, c.to, Build(c.pieces)), c.expected);
}

// From 0 to 55 the king takes 33, and of 77, 88 and 99 the first is chosen. In the ring it stands
// on 62 at the end, where 44 has been landed on, so 35 is next in line. Stepping from 0 to 77 is
// refused because 77 is reached only by the second jump, and 11 to 22 because the man on 55 has a
// capture.
INSTANTIATE_TEST_SUITE_P(
    Cases, Controller,
    ::testing::Values(
        ControllerCase{"PlainMove", {Man(31, 1), Man(99, 2)}, 31, 42, Make(31, {42}, {})},
        ControllerCase{"KingCaptureContinuesNearestFirst", {King(0, 1), Man(33, 2), Man(66, 2)}, 0, 55,
                       Make(0, {55, 77}, {33, 66})},
        ControllerCase{"KingRingSkipsTheSquareAlreadyLandedOn",
                       {King(66, 1), Man(55, 2), Man(53, 2), Man(51, 2), Man(31, 2), Man(33, 2)}, 66, 44,
                       Make(66, {44, 22, 40, 62, 35}, {55, 33, 31, 51, 53})},
        ControllerCase{"PlainMoveWhileACaptureIsCompulsory", {Man(55, 1), Man(44, 2), Man(11, 1)}, 11, 22,
                       std::nullopt},
        ControllerCase{"NotAFirstStepOfThePiece", {King(0, 1), Man(33, 2), Man(66, 2)}, 0, 77, std::nullopt},
        ControllerCase{"NoPieceThere", {Man(31, 1)}, 30, 41, std::nullopt},
        ControllerCase{"OutsideTheBoard", {Man(31, 1)}, 31, 142, std::nullopt}),
    support::CaseName{});

// A move has to match a listed one in every part, including the order of captured. Each rejected
// move differs from the legal ones in a single respect.
TEST(CompleteMoves, IsLegalAcceptsExactlyTheListedMoves) {
    const Tabletop tabletop = BoardWith({King(0, 1), Man(33, 2), Man(66, 2)});
    for (const CompleteMove& move : GetCompleteMoves(1, tabletop)) {
        EXPECT_TRUE(IsLegal(move, 1, tabletop));
    }
    EXPECT_FALSE(IsLegal(Make(0, {44}, {33}), 1, tabletop));          // stops short
    EXPECT_FALSE(IsLegal(Make(0, {44, 77}, {66, 33}), 1, tabletop));  // captured out of order
    EXPECT_FALSE(IsLegal(Make(0, {11}, {}), 1, tabletop));            // plain move while a capture is due
    EXPECT_FALSE(IsLegal(Make(0, {44, 77}, {33, 66}), 2, tabletop));  // not that side's move
}

// The complete moves against the separate statement of the rules and against the
// compact form used for counting, on scattered positions and on positions reached
// by playing from the opening.
std::vector<Position> SamplePositions() {
    std::vector<Position> positions;
    // Rings round a diamond, by a man and by a king, and a man crowned on the way.
    positions.push_back(Position{BoardWith({Man(66, 1), Man(55, 2), Man(53, 2), Man(51, 2), Man(31, 2), Man(33, 2)}), 1});
    positions.push_back(
        Position{BoardWith({King(66, 1), Man(55, 2), Man(53, 2), Man(51, 2), Man(31, 2), Man(33, 2)}), 1});
    positions.push_back(Position{BoardWith({Man(71, 1), Man(82, 2), Man(84, 2)}), 1});
    // A fixed seed makes a failing position come back on the next run.
    std::mt19937 rng(4242);
    for (int round = 0; round < 300; ++round) {
        // Gives 6 to 31 men, 0 to 6 kings and player 1 or 2 to move.
        positions.push_back(support::RandomPosition(rng, 6 + static_cast<int>(rng() % 26), static_cast<int>(rng() % 7),
                                                    static_cast<int32_t>(rng() % 2) + 1));
    }
    // Played games add positions that can really arise from the opening, which scattered pieces
    // need not be. Each game stops after 120 plies at the latest.
    for (int game = 0; game < 30; ++game) {
        Position position = OpeningPosition();
        for (int ply = 0; ply < 120; ++ply) {
            const std::vector<reference::Move> legal =
                reference::LegalMoves(reference::FromTabletop(position.tabletop), position.turno);
            // The side to move has no move, so the game is over. Leaving here also keeps the
            // choice below from taking a remainder by zero.
            if (legal.empty()) {
                break;
            }
            const reference::Move& chosen = legal[rng() % legal.size()];
            // The reference has its own move type, so the chosen move is rebuilt as a CompleteMove
            // before it is applied.
            ApplyMove(position.tabletop,
                      Make(chosen.origin, Squares(chosen.landings.begin(), chosen.landings.end()),
                           Squares(chosen.captured.begin(), chosen.captured.end())));
            position.turno = Opponent(position.turno);
            // Stored after the move and the change of turn. Seven is odd, so the side to move
            // alternates from one stored position of a game to the next.
            if (ply % 7 == 0) {
                positions.push_back(position);
            }
        }
    }
    return positions;
}

TEST(CompleteMovesAgainstReference, SamePositionsSameMoves) {
    // Counted so that the test cannot pass on a sample that hardly contains captures.
    int withCaptures = 0;
    int multiCaptures = 0;
    for (const Position& position : SamplePositions()) {
        const CompleteMoveList moves = GetCompleteMoves(position.turno, position.tabletop);
        const std::vector<reference::Move> expected =
            reference::LegalMoves(reference::FromTabletop(position.tabletop), position.turno);
        // The expected list is sorted first, so this compares which moves exist; the generation
        // order is pinned by the hand-written cases.
        EXPECT_EQ(support::AsReference(moves), support::Sorted(expected)) << WritePosition(position);
        if (!moves.empty() && moves[0].IsCapture()) {
            ++withCaptures;
            // Looking at the first move is enough, since only captures of the greatest length are
            // legal and all moves of a position take equally many pieces.
            multiCaptures += moves[0].captured.size() > 1 ? 1 : 0;
        }
    }
    EXPECT_GT(withCaptures, 50);
    EXPECT_GT(multiCaptures, 10);
}

using BitKey = std::tuple<int32_t, int32_t, std::vector<int32_t>, bool>;

// A bit move records no landing squares in between and no order of capture. Both forms are
// therefore reduced to origin, destination, captured set and crowning before they are compared.
TEST(CompleteMovesAgainstReference, CompactFormListsTheSameMoves) {
    for (const Position& position : SamplePositions()) {
        const std::optional<BitBoard> board = ToBitBoard(position);
        ASSERT_TRUE(board.has_value());
        std::vector<BitMove> bitMoves;
        GenerateBitMoves(*board, bitMoves);
        std::vector<BitKey> fromBits;
        for (const BitMove& m : bitMoves) {
            std::vector<int32_t> captured;
            // Yields the captured squares in bit order, while the other side sorts them by square
            // number. The keys can only agree if SquareOfBit rises with the bit.
            for (int b = 0; b < 64; ++b) {
                if ((m.captured >> b) & 1) {
                    captured.push_back(SquareOfBit(b));
                }
            }
            fromBits.emplace_back(SquareOfBit(m.from), SquareOfBit(m.to), captured, m.crowns);
        }
        std::vector<BitKey> fromMoves;
        for (const CompleteMove& m : GetCompleteMoves(position.turno, position.tabletop)) {
            std::vector<int32_t> captured(m.captured.begin(), m.captured.end());
            std::sort(captured.begin(), captured.end());
            const Cell piece = At(position.tabletop, m.origin);
            bool crowns = false;
            // Any landing on the far row counts, not just the last: the man going 71, 93, 75
            // crowns although it ends on row 7. A piece that is already a king does not crown.
            for (const int32_t l : m.landings) {
                crowns = crowns || (!piece.king && l / TAM == CrowningRow(piece.player));
            }
            fromMoves.emplace_back(m.origin, m.Destination(), captured, crowns);
        }
        // Sorted but not reduced to distinct keys. The man's ring from 66 can be run both ways,
        // ending on 44 with the same five pieces taken, so its key must appear twice in both
        // lists.
        std::sort(fromBits.begin(), fromBits.end());
        std::sort(fromMoves.begin(), fromMoves.end());
        EXPECT_EQ(fromBits, fromMoves) << WritePosition(position);
        // The count has to include such equal keys as well, hence the comparison with the full
        // number of moves.
        EXPECT_EQ(CountBitMoves(*board), fromMoves.size());

        // Applying gives the same grid.
        const CompleteMoveList moves = GetCompleteMoves(position.turno, position.tabletop);
        // With no legal move there is nothing to apply, and front() must not be called on an empty
        // list.
        if (!moves.empty()) {
            Tabletop after = position.tabletop;
            ApplyMove(after, moves.front());
            const Cell piece = At(position.tabletop, moves.front().origin);
            bool crowns = false;
            for (const int32_t l : moves.front().landings) {
                crowns = crowns || (!piece.king && l / TAM == CrowningRow(piece.player));
            }
            uint64_t captured = 0;
            for (const int32_t c : moves.front().captured) {
                captured |= uint64_t{1} << BitOfSquare(c);
            }
            const BitMove bitMove{captured, static_cast<int8_t>(BitOfSquare(moves.front().origin)),
                                  static_cast<int8_t>(BitOfSquare(moves.front().Destination())), crowns};
            // Applying a bit move also passes the turn, so the grid is converted with the opponent
            // to move.
            EXPECT_EQ(ApplyBitMove(*board, bitMove), *ToBitBoard(Position{after, Opponent(position.turno)}));
        }
    }
}

// Each check starts again from the opening, so exactly one thing is wrong at a time: the side to
// move, an unplayable mark on dark square 44, an empty mark on light square 1, or an owner of 3.
// Light squares must keep player -1; 0 is refused there.
TEST(BitBoard, RejectsGridsItCannotHold) {
    Position position = OpeningPosition();
    EXPECT_TRUE(ToBitBoard(position).has_value());
    position.turno = 0;
    EXPECT_FALSE(ToBitBoard(position).has_value());
    position = OpeningPosition();
    At(position.tabletop, 44).player = -1;
    EXPECT_FALSE(ToBitBoard(position).has_value());
    position = OpeningPosition();
    At(position.tabletop, 1).player = 0;
    EXPECT_FALSE(ToBitBoard(position).has_value());
    position = OpeningPosition();
    At(position.tabletop, 44).player = 3;
    EXPECT_FALSE(ToBitBoard(position).has_value());
}

// Together the checks make the mapping one to one: 50 dark squares give 50 different bits, each
// inside the mask, and the mask has no further bits set.
TEST(BitBoard, SquareNumbersAndBitsCorrespond) {
    std::vector<int> bits;
    for (int32_t p = 0; p < SQUARES; ++p) {
        if (IsDarkSquare(p)) {
            EXPECT_EQ(SquareOfBit(BitOfSquare(p)), p);
            EXPECT_NE((BIT_BOARD_SQUARES >> BitOfSquare(p)) & 1, 0U) << p;
            bits.push_back(BitOfSquare(p));
        }
    }
    std::sort(bits.begin(), bits.end());
    // std::unique only finds equal neighbours, so the sort above is needed; getting end() back
    // means there was no duplicate.
    EXPECT_EQ(std::unique(bits.begin(), bits.end()), bits.end());
    EXPECT_EQ(bits.size(), 50U);
    EXPECT_EQ(std::popcount(BIT_BOARD_SQUARES), 50);
}

}  // namespace
}  // namespace sobremesa::checkers

/*
 * Checks how checkers positions and moves turn into text and back: the numbers 1 to 50 of the dark
 * squares, position strings such as "W:W31-50:B1-20", and moves such as "32-28" or "19x28". Tables
 * of cases pin down the exact output and the wording of errors, while seeded random loops check
 * that written text reads back as the same value. Reading gives a ReadResult, so the tests look at
 * ok() before they take value(), which throws after a failed read. A move is read against a
 * position, because its text names only squares and the legal moves there decide what it means.
 */
#include "rules/checkers/notation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "test_boards.hpp"

namespace sobremesa::checkers {
namespace {

using support::operator<<;

using support::BoardWith;
using support::King;
using support::Man;
using support::Placed;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct NumberCase {
    // Row times TAM plus column, with row 0 on White's side. Some cases go outside the board on
    // purpose, such as -1 and 100.
    int32_t square;
    // Zero stands for a square that has no number.
    int number;
};

std::ostream& operator<<(std::ostream& os, const NumberCase& c) {
    return os << "square " << c.square << " as number " << c.number;
}

class Numbering : public ::testing::TestWithParam<NumberCase> {};

// The way back is tried only for real numbers. Several squares share the number 0, so it cannot
// lead back to one of them; SquareOfNumber(0) gives -1 instead.
TEST_P(Numbering, MapsSquaresToDraughtsNumbers) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(NumberOfSquare(c.square), c.number);
    if (c.number != 0) {
        EXPECT_EQ(SquareOfNumber(c.number), c.square);
    }
}

// Square 44 is row 4, column 4. Row 4 holds the numbers 26 to 30 on columns 0, 2, 4, 6 and 8, so
// column 4 is the third of them, 28. Odd rows start at column 1, which is why 11 is number 41.
INSTANTIATE_TEST_SUITE_P(Cases, Numbering,
                         ::testing::Values(
                             // White's near row, left corner first.
                             NumberCase{0, 46}, NumberCase{2, 47}, NumberCase{8, 50},
                             NumberCase{11, 41}, NumberCase{19, 45}, NumberCase{31, 31}, NumberCase{39, 35},
                             NumberCase{44, 28}, NumberCase{55, 23}, NumberCase{60, 16}, NumberCase{68, 20},
                             // Black's near row.
                             NumberCase{91, 1}, NumberCase{99, 5},
                             // Light squares and numbers outside the board have no number.
                             NumberCase{1, 0}, NumberCase{10, 0}, NumberCase{90, 0}, NumberCase{-1, 0},
                             NumberCase{100, 0}));

// Walks all fifty numbers and collects their squares in a set, so two numbers sharing a square
// would leave fewer than 50 entries. The numbers just outside the range, 0 and 51, must give -1.
TEST(Numbering, IsABijectionOfTheDarkSquaresReadLeftToRightFromWhitesSide) {
    std::set<int32_t> squares;
    for (int n = 1; n <= 50; ++n) {
        const int32_t square = SquareOfNumber(n);
        ASSERT_TRUE(IsDarkSquare(square)) << n;
        EXPECT_EQ(NumberOfSquare(square), n);
        squares.insert(square);
        // The first number of a row is skipped, as the number before it lies on the row above: 31
        // is on row 3 but 30 is on row 4. Neighbours within a row are two columns apart because a
        // light square lies between them, as with 31 on square 31 and 32 on square 33.
        if (n % 5 != 1) {
            // Within a row of five the numbers run left to right, one row per five numbers,
            // from row 9 (numbers 1 to 5) down to row 0 (46 to 50).
            EXPECT_EQ(square / TAM, SquareOfNumber(n - 1) / TAM) << n;
            EXPECT_EQ(square % TAM, SquareOfNumber(n - 1) % TAM + 2) << n;
        }
        // For number 19 this is 9 - 18 / 5 = 9 - 3 = 6, the row of square 66. The division must
        // drop the remainder for the five numbers of a row to agree.
        EXPECT_EQ(square / TAM, 9 - (n - 1) / 5) << n;
    }
    EXPECT_EQ(squares.size(), 50U);
    EXPECT_EQ(SquareOfNumber(0), -1);
    EXPECT_EQ(SquareOfNumber(51), -1);
}

TEST(PositionText, TheStandardOpeningIsTheBoardsOpening) {
    const ReadResult<Position> read = ReadPosition("W:W31-50:B1-20");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), OpeningPosition());
    EXPECT_EQ(read.value().turno, WHITE);
    // The case tables give players as plain 1 and 2, so they depend on this value.
    EXPECT_EQ(WHITE, 1);
    // Ranges are accepted when reading but written out number by number, so the text that comes
    // back differs from the text that was read.
    EXPECT_EQ(WritePosition(OpeningPosition()),
              "W:W31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50"
              ":B1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
}

struct ReadCase {
    const char* name;
    const char* text;
    std::vector<Placed> pieces;
    int32_t turno;
    // Differs from text where the input is not in the written form: White's list comes first,
    // numbers rise, ranges are expanded and spaces are dropped.
    const char* written;  // how it is written back
};

class PositionReading : public ::testing::TestWithParam<ReadCase> {};

// Builds the expected position by hand from the listed pieces, so the reader is compared with
// something other than the writer. Squares not listed keep what a default Position holds, which is
// also what the EmptyLists case must read as.
TEST_P(PositionReading, ReadsAndWritesBack) {
    const ReadCase& c = GetParam();
    const ReadResult<Position> read = ReadPosition(c.text);
    ASSERT_TRUE(read.ok()) << read.error();
    Position expected;
    expected.turno = c.turno;
    for (const Placed& p : c.pieces) {
        At(expected.tabletop, p.square) = Cell{p.player, true, p.king};
    }
    EXPECT_EQ(read.value(), expected);
    EXPECT_EQ(WritePosition(read.value()), c.written);
}

// A K before a range makes each piece in it a king: "K48-50" gives kings on squares 4, 6 and 8.
// Without a range it covers one number only, so in "K46,31" the piece on 31 is a man.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionReading,
    ::testing::Values(
        ReadCase{"KingsAndBlackToMove", "B:WK46,31:BK5,1", {King(0, 1), Man(31, 1), King(99, 2), Man(91, 2)}, 2,
                 "B:W31,K46:B1,K5"},
        ReadCase{"BlackListFirst", "W:B2:W50", {Man(93, 2), Man(8, 1)}, 1, "W:W50:B2"},
        ReadCase{"KingRange", "W:WK48-50:B1", {King(4, 1), King(6, 1), King(8, 1), Man(91, 2)}, 1,
                 "W:WK48,K49,K50:B1"},
        ReadCase{"SingleSquareRange", "W:W28-28:B23", {Man(44, 1), Man(55, 2)}, 1, "W:W28:B23"},
        ReadCase{"EmptyLists", "W:W:B", {}, 1, "W:W:B"},
        ReadCase{"SpacesAroundItems", "  B : W 31 , K 32 - 33 : B 1\n", {Man(31, 1), King(33, 1), King(35, 1),
                 Man(91, 2)}, 2, "B:W31,K32,K33:B1"}),
    support::CaseName{});

struct RejectCase {
    const char* name;
    // A std::string rather than a C string, since one case carries a NUL byte that would otherwise
    // end the text early.
    std::string text;
    const char* says;
};

class PositionRejection : public ::testing::TestWithParam<RejectCase> {};

// Callers can rely on the "bad position" prefix; the rest of the message has to name the actual
// cause. Taking the value of a failed read must throw rather than hand out a half-read position.
TEST_P(PositionRejection, SaysWhatIsWrong) {
    const RejectCase& c = GetParam();
    const ReadResult<Position> read = ReadPosition(c.text);
    ASSERT_FALSE(read.ok());
    EXPECT_THAT(read.error(), StartsWith("bad position"));
    EXPECT_THAT(read.error(), HasSubstr(c.says));
    EXPECT_THROW(static_cast<void>(read.value()), std::bad_optional_access);
}

// The number with twenty digits does not fit in 64 bits and must still be reported as out of
// range, not wrap to some valid square. In "W31-35,33" the range already covers 33, so the repeat
// is an error even within one colour. The NUL case passes its length, 9, because the literal would
// otherwise be cut at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionRejection,
    ::testing::Values(RejectCase{"Empty", "", "empty"}, RejectCase{"OnlySpaces", " \t ", "empty"},
                      RejectCase{"UnknownSide", "X:W1:B2", "'W' or 'B'"},
                      RejectCase{"LowerCaseSide", "w:W1:B2", "'W' or 'B'"},
                      RejectCase{"NoLists", "W", "expected ':'"}, RejectCase{"OneList", "W:W31", "expected ':'"},
                      RejectCase{"UnknownColour", "W:W31:R1", "colour"},
                      RejectCase{"SameColourTwice", "W:W31:W32", "listed twice"},
                      RejectCase{"SquareOnBothSides", "W:W31:B31", "more than once"},
                      RejectCase{"SquareTwiceInARange", "W:W31-35,33:B1", "more than once"},
                      RejectCase{"NumberZero", "W:W0:B1", "between 1 and 50"},
                      RejectCase{"NumberTooBig", "W:W51:B1", "between 1 and 50"},
                      RejectCase{"HugeNumber", "W:W99999999999999999999:B1", "between 1 and 50"},
                      RejectCase{"RangeWithoutEnd", "W:W31-:B1", "square number"},
                      RejectCase{"BackwardRange", "W:W35-31:B1", "backwards"},
                      RejectCase{"DoubleComma", "W:W31,,32:B1", "square number"},
                      RejectCase{"TrailingComma", "W:W31,:B1", "square number"},
                      RejectCase{"KingWithoutNumber", "W:WK:B1", "square number"},
                      RejectCase{"ThirdList", "W:W31:B1:W2", "after both piece lists"},
                      RejectCase{"TrailingText", "W:W31:B1 extra", "after both piece lists"},
                      RejectCase{"WrongSeparator", "W;W31:B1", "expected ':'"},
                      RejectCase{"ControlByte", std::string("W:W3\x01:B1"), "0x01"},
                      RejectCase{"NulByte", std::string("W:W31\0:B1", 9), "0x00"}),
    support::CaseName{});

// Malformed or odd text of every kind is answered with a result, never a crash;
// what is accepted reads back the same after writing.
TEST(PositionText, ArbitraryTextIsReadSafely) {
    // A fixed seed makes a failing text come up again on the next run.
    std::mt19937 rng(99);
    const std::string alphabet = "WBK:,-0123456789 x.";
    const std::vector<std::string> seeds = {"W:W31-50:B1-20", "B:WK46,31:BK5,1", "W:W:B", "W:B1-3,K7:W50"};
    // Odd rounds damage a valid text, which gets deeper into the reader than noise does. Even
    // rounds build text from nothing: from the alphabet when i is a multiple of 4, otherwise from
    // arbitrary byte values, including zero and those above 127.
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        if (i % 2 == 0) {
            const int length = static_cast<int>(rng() % 30);
            for (int k = 0; k < length; ++k) {
                text += i % 4 == 0 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
            }
        } else {
            text = seeds[rng() % seeds.size()];
            const int edits = 1 + static_cast<int>(rng() % 3);
            // The check for empty text keeps the modulo below from dividing by zero. The shortest
            // seed has five characters and at most three are erased, so it matters only if shorter
            // seeds or more edits are added.
            for (int e = 0; e < edits && !text.empty(); ++e) {
                const std::size_t at = rng() % text.size();
                switch (rng() % 3) {
                    case 0: text.erase(at, 1); break;
                    case 1: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
                    default: text[at] = alphabet[rng() % alphabet.size()]; break;
                }
            }
        }
        const ReadResult<Position> read = ReadPosition(text);
        if (read.ok()) {
            // Positions are compared, not texts, as an accepted text may use ranges, spaces or
            // another order that the writer does not reproduce.
            const ReadResult<Position> again = ReadPosition(WritePosition(read.value()));
            ASSERT_TRUE(again.ok()) << text;
            EXPECT_EQ(again.value(), read.value()) << text;
        } else {
            EXPECT_THAT(read.error(), StartsWith("bad position")) << text;
        }
    }
}

// Goes from position to text and back, so it also covers mixtures of men and kings that the case
// table does not list. The last argument becomes 1 or 2, the two values for the side to move.
TEST(PositionText, RandomPositionsRoundTrip) {
    std::mt19937 rng(5);
    for (int i = 0; i < 500; ++i) {
        const Position position = support::RandomPosition(rng, static_cast<int>(rng() % 40),
                                                          static_cast<int>(rng() % 10),
                                                          static_cast<int32_t>(rng() % 2) + 1);
        const ReadResult<Position> read = ReadPosition(WritePosition(position));
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read.value(), position);
    }
}

TEST(MoveText, OpeningMovesInStandardNotation) {
    const Position opening = OpeningPosition();
    std::vector<std::string> written;
    for (const CompleteMove& move : GetCompleteMoves(opening.turno, opening.tabletop)) {
        written.push_back(WriteMove(move, opening));
    }
    // ElementsAre also fixes the order of generation: by the number of the origin, then by the
    // number of the destination. Number 35 stands on the edge column and so has one move where the
    // other four men have two.
    EXPECT_THAT(written,
                ElementsAre("31-26", "31-27", "32-27", "32-28", "33-28", "33-29", "34-29", "34-30", "35-30"));
    const ReadResult<CompleteMove> read = ReadMove("32-28", opening);
    ASSERT_TRUE(read.ok()) << read.error();
    // Moves hold board squares, not numbers: 32 is square 33 and 28 is square 44.
    EXPECT_EQ(read.value().origin, 33);
    EXPECT_THAT(read.value().landings.to_vector(), ElementsAre(44));
}

// A man on 19 (square 66) can go round the diamond both ways and ends on 28 (44)
// either way: the short form is ambiguous and both moves are written in full.
Position RingPosition() {
    return Position{BoardWith({Man(66, 1), Man(55, 2), Man(53, 2), Man(51, 2), Man(31, 2), Man(33, 2)}), WHITE};
}

// Both moves take the same five men and end on the same square, so origin and destination cannot
// tell them apart. The first goes over squares 55, 33, 31, 51 and 53, the second over 55, 53, 51,
// 31 and 33. The expected texts also fix which of them is generated first, and RingMoveReading
// uses that order for its indexes.
TEST(MoveText, AmbiguousCapturesAreWrittenWithTheirLandingSquares) {
    const Position position = RingPosition();
    const CompleteMoveList legal = GetCompleteMoves(position.turno, position.tabletop);
    ASSERT_EQ(legal.size(), 2U);
    EXPECT_EQ(WriteMove(legal[0], legal), "19x28x37x26x17x28");
    EXPECT_EQ(WriteMove(legal[1], legal), "19x28x17x26x37x28");
    EXPECT_EQ(WriteFullMove(legal[0]), "19x28x37x26x17x28");
}

// The man on 33 could take the man on 42 alone, or those on 44 and 66 by way of 55 to 77. Only the
// longer capture is legal, so "32x14" is enough to name it.
TEST(MoveText, UnambiguousCapturesAreWrittenShort) {
    const Position position{BoardWith({Man(33, 1), Man(42, 2), Man(44, 2), Man(66, 2)}), WHITE};
    const CompleteMoveList legal = GetCompleteMoves(position.turno, position.tabletop);
    ASSERT_EQ(legal.size(), 1U);
    EXPECT_EQ(WriteMove(legal[0], legal), "32x14");
    EXPECT_EQ(WriteFullMove(legal[0]), "32x23x14");
    // The full form is accepted even where the short one would do, as are a capital X and spaces
    // around the text.
    for (const char* text : {"32x14", "32x23x14", "32X23X14", " 32x14 "}) {
        const ReadResult<CompleteMove> read = ReadMove(text, position);
        ASSERT_TRUE(read.ok()) << text << ": " << read.error();
        EXPECT_EQ(read.value(), legal[0]) << text;
    }
}

struct MoveReadCase {
    const char* name;
    const char* text;
    // An index into GetCompleteMoves for the ring, so it depends on the order of generation.
    int index;  // which of the ring position's moves it means
};

class RingMoveReading : public ::testing::TestWithParam<MoveReadCase> {};

TEST_P(RingMoveReading, IntermediateSquaresPickTheMove) {
    const MoveReadCase& c = GetParam();
    const Position position = RingPosition();
    const CompleteMoveList legal = GetCompleteMoves(position.turno, position.tabletop);
    const ReadResult<CompleteMove> read = ReadMove(c.text, position);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), legal[static_cast<std::size_t>(c.index)]);
}

// Some of the landing squares are enough if their order fits one path only. The first move visits
// 37 before 17 and the second 17 before 37, so "19x37x17x28" can only mean the first.
INSTANTIATE_TEST_SUITE_P(Cases, RingMoveReading,
                         ::testing::Values(MoveReadCase{"FullFirst", "19x28x37x26x17x28", 0},
                                           MoveReadCase{"FullSecond", "19x28x17x26x37x28", 1},
                                           MoveReadCase{"TwoInBetweenFirst", "19x37x17x28", 0},
                                           MoveReadCase{"TwoInBetweenSecond", "19x17x37x28", 1}),
                         support::CaseName{});

struct MoveRejectCase {
    const char* name;
    const char* text;
    bool ring;  // in the ring position, otherwise the opening
    const char* says;
};

class MoveRejection : public ::testing::TestWithParam<MoveRejectCase> {};

// The reason is checked as well as the failure, because a text can be well formed and still fail
// for its position: not legal, ambiguous, or plain where a capture is due.
TEST_P(MoveRejection, SaysWhatIsWrong) {
    const MoveRejectCase& c = GetParam();
    const ReadResult<CompleteMove> read = ReadMove(c.text, c.ring ? RingPosition() : OpeningPosition());
    ASSERT_FALSE(read.ok());
    EXPECT_THAT(read.error(), StartsWith("bad move"));
    EXPECT_THAT(read.error(), HasSubstr(c.says));
}

// "32x28" names the squares of a legal opening move but uses the capture sign, so it is refused.
// In the ring, "19x37x28" stays ambiguous because both paths pass 37, and "19x28x37" fails because
// the last square given must be where the capture ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveRejection,
    ::testing::Values(MoveRejectCase{"Empty", "", false, "empty"},
                      MoveRejectCase{"OneSquare", "32", false, "at least two squares"},
                      MoveRejectCase{"MissingDestination", "32-", false, "square number"},
                      MoveRejectCase{"DoubleSeparator", "32--28", false, "square number"},
                      MoveRejectCase{"PlainMoveWithThreeSquares", "32-28-23", false, "exactly two squares"},
                      MoveRejectCase{"MixedSeparators", "32x28-23", false, "mixed"},
                      MoveRejectCase{"SquareZero", "0-5", false, "between 1 and 50"},
                      MoveRejectCase{"SquareTooBig", "51-46", false, "between 1 and 50"},
                      MoveRejectCase{"UnknownSeparator", "32/28", false, "'-' or 'x'"},
                      MoveRejectCase{"TrailingText", "32-28 x", false, "unexpected"},
                      MoveRejectCase{"Words", "abc", false, "square number"},
                      MoveRejectCase{"NotLegal", "32-23", false, "not a legal move of White"},
                      MoveRejectCase{"CaptureThatIsNot", "32x28", false, "not a legal move"},
                      MoveRejectCase{"WrongSide", "17-22", false, "not a legal move of White"},
                      MoveRejectCase{"PlainWhileCaptureIsDue", "19-23", true, "a capture is compulsory"},
                      MoveRejectCase{"Ambiguous", "19x28", true, "several moves"},
                      MoveRejectCase{"StillAmbiguous", "19x37x28", true, "several moves"},
                      MoveRejectCase{"LandingNotOnThePath", "19x41x28", true, "not a legal move"},
                      MoveRejectCase{"StopsShort", "19x28x37", true, "not a legal move"}),
    support::CaseName{});

// White's man is already on the far row, square 91, and men do not step backwards, so "1-6" meets
// an empty list of legal moves. That has its own message, apart from the one for a move that is
// not legal.
TEST(MoveText, NoMoveForASideThatCannotMove) {
    const Position blocked{BoardWith({Man(91, 1), Man(0, 2)}), WHITE};
    const ReadResult<CompleteMove> read = ReadMove("1-6", blocked);
    ASSERT_FALSE(read.ok());
    EXPECT_THAT(read.error(), HasSubstr("cannot move"));
}

// Every move of many positions reads back as itself from what is written.
TEST(MoveText, WrittenMovesReadBack) {
    std::mt19937 rng(31337);
    int captures = 0;
    for (int i = 0; i < 300; ++i) {
        const Position position = support::RandomPosition(rng, 8 + static_cast<int>(rng() % 24),
                                                          static_cast<int>(rng() % 6),
                                                          static_cast<int32_t>(rng() % 2) + 1);
        const CompleteMoveList legal = GetCompleteMoves(position.turno, position.tabletop);
        for (const CompleteMove& move : legal) {
            // The writer gets the whole legal list because the short form depends on the other
            // moves: it is used only when no other move shares it.
            const std::string text = WriteMove(move, legal);
            const ReadResult<CompleteMove> read = ReadMove(text, position);
            ASSERT_TRUE(read.ok()) << text << ": " << read.error();
            EXPECT_EQ(read.value(), move) << text;
            const ReadResult<CompleteMove> full = ReadMove(WriteFullMove(move), position);
            ASSERT_TRUE(full.ok()) << full.error();
            EXPECT_EQ(full.value(), move);
            captures += move.IsCapture() ? 1 : 0;
        }
    }
    // Guards against a run that hardly meets captures, which are the moves whose text can need
    // extra squares.
    EXPECT_GT(captures, 100);
}

TEST(MoveText, ArbitraryTextIsReadSafely) {
    std::mt19937 rng(7);
    const std::string alphabet = "0123456789-xX ";
    const Position position = RingPosition();
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = static_cast<int>(rng() % 24);
        for (int k = 0; k < length; ++k) {
            text += i % 2 == 0 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
        }
        const ReadResult<CompleteMove> read = ReadMove(text, position);
        // Random text can happen to name a ring move, so success is allowed, but then the move has
        // to be legal in that position.
        if (read.ok()) {
            EXPECT_TRUE(IsLegal(read.value(), position.turno, position.tabletop)) << text;
        } else {
            EXPECT_THAT(read.error(), StartsWith("bad move")) << text;
        }
    }
}

}  // namespace
}  // namespace sobremesa::checkers

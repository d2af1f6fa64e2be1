#include "connect4/perft.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "board_pictures.hpp"
#include "connect4/board.hpp"

namespace sobremesa::connect4 {
namespace {

using testing::BLACK_COMPLETES_COLUMN;
using testing::ExpectSameBoard;
using testing::FromPicture;
using testing::LAST_PIECE_MAKES_FOUR;
using testing::Picture;
using testing::RED_WINS_SECOND;

// No game is decided before the seventh move and no column fills before the
// sixth, so the sequences up to six moves are all 7^d; of the 7^7 sequences
// of seven moves, the 7 that stack the first six pieces in one column have
// only six choices for the seventh.
TEST(Perft, CountsMoveSequencesFromTheEmptyBoard) {
    std::uint64_t power = 1;
    for (std::int32_t depth = 1; depth <= 7; ++depth) {
        power *= 7;
        Board board(7, 6);
        const std::uint64_t expected = depth < 7 ? power : power - 7;
        EXPECT_EQ(Perft(board, depth), expected) << "depth " << depth;
        ExpectSameBoard(board, Board(7, 6));
    }
}

// The distinct positions after n moves are the published counts for
// Connect Four (7, 49, 238, 1120, 4263, 16422, 54859, 184275).
TEST(Perft, DistinctPositionsMatchTheKnownCounts) {
    constexpr std::array<std::uint64_t, 8> KNOWN{7, 49, 238, 1120, 4263, 16422, 54859, 184275};
    for (std::int32_t depth = 1; depth <= 8; ++depth) {
        EXPECT_EQ(CountPositions(Board(7, 6), depth), KNOWN[static_cast<std::size_t>(depth - 1)]) << "depth " << depth;
    }
}

struct EndCase {
    std::string name;
    Picture picture;
    BoardState toMove;
    std::array<std::uint64_t, 3> perft;  // depths 1 to 3
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class DecidedGames : public ::testing::TestWithParam<EndCase> {};

TEST_P(DecidedGames, EndTheirSequences) {
    for (std::int32_t depth = 1; depth <= 3; ++depth) {
        Board board = FromPicture(GetParam().picture, GetParam().toMove);
        EXPECT_EQ(Perft(board, depth), GetParam().perft[static_cast<std::size_t>(depth - 1)]) << "depth " << depth;
        EXPECT_EQ(CountPositions(board, depth), GetParam().perft[static_cast<std::size_t>(depth - 1)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, DecidedGames,
                         ::testing::Values(EndCase{"WinInOne", BLACK_COMPLETES_COLUMN, BoardState::BLACK, {1, 0, 0}},
                                           EndCase{"WinInTwo", RED_WINS_SECOND, BoardState::BLACK, {1, 1, 0}},
                                           EndCase{"Fill", LAST_PIECE_MAKES_FOUR, BoardState::BLACK, {1, 0, 0}}),
                         testing::CaseName());

}  // namespace
}  // namespace sobremesa::connect4

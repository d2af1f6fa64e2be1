/*
 * Runs Connect Four console games in-process on scripted arguments and input, then checks the exit
 * code and the captured text. The tests see a game only through that text: LastBoard cuts the
 * final board out of the output, and CheckMarks rebuilds the position from it and compares the
 * bracketed cells with what the board itself counts. Opening moves given with --moves reach a
 * wanted position without running the computer's search.
 */
#include "console/console_connect4.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "connect4/board.hpp"
#include "connect4/board_pictures.hpp"
#include "console_run.hpp"

namespace sobremesa::console {
namespace {

using connect4::Board;
using connect4::BoardState;
using connect4::testing::CaseName;
using connect4::testing::FromPicture;
using connect4::testing::Picture;

using testing::ConsoleRun;
using testing::Occurrences;

ConsoleRun RunWith(const std::vector<std::string>& args, const std::string& input = "") {
    return testing::RunGame(RunConnect4, args, input);
}

// The last board drawn in the output, read back cell by cell.
struct DrawnBoard {
    std::array<std::string, 6> rows;    // top row first, 'X', 'O' or '.'
    std::array<std::string, 6> marked;  // 'm' where the cell is bracketed
};

// Searches from the end, since a game prints a board for each turn. The header is the line
// DrawBoard writes first, so the six lines after it are the rows.
DrawnBoard LastBoard(const std::string& out) {
    const std::string header = " 1  2  3  4  5  6  7 \n";
    const std::size_t at = out.rfind(header);
    EXPECT_NE(at, std::string::npos) << "no board drawn";
    DrawnBoard board;
    if (at == std::string::npos) {
        return board;
    }
    std::istringstream lines(out.substr(at + header.size()));
    for (std::size_t row = 0; row < 6; ++row) {
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line.size(), 21u) << "row line '" << line << "'";
        // Pads a short line, so that the indexing below stays in range even after the size check
        // has failed.
        line.resize(21, ' ');
        for (std::size_t col = 0; col < 7; ++col) {
            // A cell takes three characters with the symbol in the middle: column index 6 has its
            // symbol at 19 and its brackets at 18 and 20.
            board.rows[row] += line[col * 3 + 1];
            const bool open = line[col * 3] == '[';
            EXPECT_EQ(open, line[col * 3 + 2] == ']');
            board.marked[row] += open ? 'm' : '.';
        }
    }
    return board;
}

// Rebuilds the drawn position and checks that exactly the cells of its
// fours are marked; returns the symbol of the marked cells ('\0' if none).
char CheckMarks(const DrawnBoard& drawn) {
    Picture picture;
    std::array<std::string, 6> letters;
    std::int32_t crosses = 0;
    std::int32_t noughts = 0;
    for (std::size_t row = 0; row < 6; ++row) {
        for (const char c : drawn.rows[row]) {
            letters[row] += c == 'X' ? 'R' : (c == 'O' ? 'B' : '.');
            crosses += c == 'X' ? 1 : 0;
            noughts += c == 'O' ? 1 : 0;
        }
        picture[row] = letters[row];
    }
    // Sides alternate, so the piece counts can differ by one at most.
    EXPECT_LE(std::abs(crosses - noughts), 1);
    const Board board = FromPicture(picture, BoardState::RED);
    char symbol = '\0';
    for (std::int32_t row = 0; row < 6; ++row) {
        for (std::int32_t col = 0; col < 7; ++col) {
            // The drawing starts with the top row while board row 0 is the bottom one, so board
            // row 0 is read from drawn row 5.
            const auto r = static_cast<std::size_t>(5 - row);
            const auto c = static_cast<std::size_t>(col);
            const bool marked = drawn.marked[r][c] == 'm';
            // Compares in both directions: a four without brackets fails, and so do brackets
            // around a cell outside a four.
            EXPECT_EQ(marked, board.GetAdyacentes(row, col) == 4) << "row " << row << " column " << col;
            if (marked) {
                symbol = drawn.rows[r][c];
            }
        }
    }
    return symbol;
}

// Offers 84 column numbers, twice the 42 cells of the board, since refused full columns use some
// up. Round 0 gives 4 7 3 6 2 5 1; rounds 4 and 11 multiply by 7 and 14 and so give column 1 seven
// times.
TEST(ConsoleConnect4, ScriptedGamesRunToTheirEnd) {
    std::string input;
    for (std::int32_t round = 0; round < 12; ++round) {
        for (std::int32_t col = 1; col <= 7; ++col) {
            input += std::to_string((col * (round + 3)) % 7 + 1) + "\n";
        }
    }
    for (const std::string seed : {"1", "2", "3", "4"}) {
        const ConsoleRun run = RunWith({"--seed", seed, "--strength", "300"}, input);
        EXPECT_EQ(run.code, 0) << run.err;
        const std::size_t wins = Occurrences(run.out, "You win!");
        const std::size_t losses = Occurrences(run.out, "The computer wins.");
        const std::size_t draws = Occurrences(run.out, "The game is a draw.");
        ASSERT_EQ(wins + losses + draws, 1u) << run.out;
        EXPECT_EQ(Occurrences(run.out, "End of input"), 0u);
        const char marked = CheckMarks(LastBoard(run.out));
        if (wins == 1) {
            EXPECT_EQ(marked, 'X');
        } else if (losses == 1) {
            EXPECT_EQ(marked, 'O');
        }
    }
}

// The opening gives X three pieces in column 1 and O three in column 2. The input adds the fourth
// X at height 4, which is drawn row 2; the bottom piece is drawn row 5. The computer never gets a
// turn in the loop, so "thinking" must not appear.
TEST(ConsoleConnect4, HumanWinIsMarked) {
    const ConsoleRun run = RunWith({"--first", "human", "--moves", "121212"}, "1\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(Occurrences(run.out, "You win!"), 1u);
    EXPECT_EQ(Occurrences(run.out, "thinking"), 0u);
    const DrawnBoard board = LastBoard(run.out);
    EXPECT_EQ(board.marked[2], "m......");
    EXPECT_EQ(board.marked[5], "m......");
    EXPECT_EQ(board.rows[2], "X......");
    EXPECT_EQ(CheckMarks(board), 'X');
}

TEST(ConsoleConnect4, ComputerTakesItsImmediateWin) {
    // The computer has three in column 1; you threaten column 2.
    const ConsoleRun run = RunWith({"--first", "human", "--moves", "2121213", "--strength", "500"}, "");
    // Seven opening moves leave the turn with the computer, and its win ends the game before any
    // input is read.
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(Occurrences(run.out, "The computer plays column 1."), 1u);
    EXPECT_EQ(Occurrences(run.out, "The computer wins."), 1u);
    EXPECT_EQ(Occurrences(run.out, "Your move"), 0u);
    EXPECT_EQ(CheckMarks(LastBoard(run.out)), 'O');
}

// With the computer opening, moves 1, 3, 5 and 7 land in column 1. The last opening move makes the
// four, so PlayConnect4 prints the result without entering its turn loop.
TEST(ConsoleConnect4, OpeningMovesThatEndTheGameShowTheResult) {
    const ConsoleRun run = RunWith({"--first", "computer", "--moves", "1212121"}, "");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(Occurrences(run.out, "The computer wins."), 1u);
    EXPECT_EQ(Occurrences(run.out, "Your move"), 0u);
}

// Eight lines get eight prompts. "abc", the empty line and the blank one are no numbers; 0, 8 and
// -2 are numbers outside the range. Then 4 is played, the computer replies, and q answers the last
// prompt.
TEST(ConsoleConnect4, BadInputGetsAMessageAndANewPrompt) {
    const ConsoleRun run = RunWith({"--first", "human", "--seed", "4", "--strength", "50"}, "abc\n0\n8\n\n  \n-2\n4\nq\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(Occurrences(run.out, "Please enter a column number from 1 to 7 (or q to quit)."), 3u);
    EXPECT_EQ(Occurrences(run.out, "There is no column"), 3u);
    EXPECT_EQ(Occurrences(run.out, "There is no column 8;"), 1u);
    EXPECT_EQ(Occurrences(run.out, "Your move (1-7): "), 8u);
    // The good column was taken after all the bad ones, then the computer replied.
    EXPECT_EQ(Occurrences(run.out, "The computer plays column"), 1u);
    EXPECT_EQ(LastBoard(run.out).rows[5][3], 'X');
    EXPECT_EQ(Occurrences(run.out, "You left the game."), 1u);
}

// Six alternating pieces fill column 1 without a four and leave the human to move. A single
// computer reply shows that the refused 1 did not pass the turn.
TEST(ConsoleConnect4, FullColumnIsRefusedAndTheTurnStays) {
    const ConsoleRun run = RunWith({"--first", "human", "--moves", "111111", "--strength", "50"}, "1\n2\nq\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(Occurrences(run.out, "Column 1 is full; choose another one."), 1u);
    EXPECT_EQ(LastBoard(run.out).rows[5][1], 'X');
    EXPECT_EQ(Occurrences(run.out, "The computer plays column"), 1u);
}

// The last input has no newline: getline still delivers the 4, and the end is met at the following
// prompt.
TEST(ConsoleConnect4, EndOfInputLeavesCleanly) {
    for (const std::string input : {"", "4\n", "4"}) {
        const ConsoleRun run = RunWith({"--first", "human", "--strength", "50"}, input);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(Occurrences(run.out, "End of input: the game is left unfinished."), 1u) << run.out;
    }
}

TEST(ConsoleConnect4, TheComputerCanOpen) {
    const ConsoleRun run = RunWith({"--first", "computer", "--strength", "50"}, "q\n");
    EXPECT_EQ(run.code, 0);
    const std::size_t computer = run.out.find("The computer plays column");
    ASSERT_NE(computer, std::string::npos);
    EXPECT_LT(computer, run.out.find("Your move"));
}

TEST(ConsoleConnect4, TheSameSeedReplaysTheSameGame) {
    const std::string input = "4\n4\n3\n5\n2\n6\n1\n7\n4\n4\n";
    const ConsoleRun first = RunWith({"--seed", "77", "--strength", "200"}, input);
    const ConsoleRun second = RunWith({"--seed", "77", "--strength", "200"}, input);
    EXPECT_EQ(first.out, second.out);
}

// A column holds six pieces and a four needs seven moves, so up to depth 5 there are seven choices
// at each move: 7, 49, 343, 2401, 16807.
TEST(ConsoleConnect4, PerftCountsMoveSequences) {
    const ConsoleRun run = RunWith({"--perft", "5"});
    EXPECT_EQ(run.code, 0);
    std::string expected;
    std::uint64_t power = 1;
    for (std::int32_t depth = 1; depth <= 5; ++depth) {
        power *= 7;
        expected += "perft " + std::to_string(depth) + " " + std::to_string(power) + "\n";
    }
    EXPECT_EQ(run.out, expected);
}

// Depth 3 has 343 sequences but 238 positions, because 1-2-3 and 3-2-1 put the same pieces in the
// same cells. With two moves the pieces differ in colour, so the 49 stay distinct.
TEST(ConsoleConnect4, PositionsCountDistinctPositions) {
    const ConsoleRun run = RunWith({"--positions", "4"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "positions 1 7\npositions 2 49\npositions 3 238\npositions 4 1120\n");
}

struct BadArgsCase {
    std::string name;
    std::vector<std::string> args;
    std::string message;
    friend void PrintTo(const BadArgsCase& c, std::ostream* os) { *os << c.name; }
};

class BadArguments : public ::testing::TestWithParam<BadArgsCase> {};

// The input holds a playable move, and out must still be empty: a refusal comes before the
// greeting is written.
TEST_P(BadArguments, AreRefusedWithAMessage) {
    const ConsoleRun run = RunWith(GetParam().args, "4\n");
    EXPECT_NE(run.code, 0);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

// The last two cases pass the parser and are refused by PlayConnect4: a seventh piece does not fit
// in column 1, and in 12121213 the seventh move already makes a four, leaving the eighth over.
INSTANTIATE_TEST_SUITE_P(
    Options, BadArguments,
    ::testing::Values(BadArgsCase{"PerftMissing", {"--perft"}, "needs a value"},
                      BadArgsCase{"PerftZero", {"--perft", "0"}, "depth from 1 to 42"},
                      BadArgsCase{"PerftNegative", {"--perft", "-3"}, "depth from 1 to 42"},
                      BadArgsCase{"PerftWord", {"--perft", "abc"}, "not 'abc'"},
                      BadArgsCase{"PerftTrailing", {"--perft", "5x"}, "depth from 1 to 42"},
                      BadArgsCase{"PerftEmpty", {"--perft", ""}, "depth from 1 to 42"},
                      BadArgsCase{"PerftTooDeep", {"--perft", "43"}, "depth from 1 to 42"},
                      BadArgsCase{"PerftHuge", {"--perft", "99999999999999"}, "depth from 1 to 42"},
                      BadArgsCase{"PositionsZero", {"--positions", "0"}, "depth from 1 to 42"},
                      BadArgsCase{"Seed", {"--seed", "-1"}, "--seed"},
                      BadArgsCase{"First", {"--first", "nobody"}, "'human' or 'computer'"},
                      BadArgsCase{"Strength", {"--strength", "0"}, "--strength"},
                      BadArgsCase{"MovesDigit", {"--moves", "18"}, "column numbers 1 to 7"},
                      BadArgsCase{"Unknown", {"--fast"}, "unknown option '--fast'"},
                      BadArgsCase{"IllegalOpening", {"--moves", "1111111"}, "opening move 7 (column 1) is not legal"},
                      BadArgsCase{"MovesAfterTheEnd", {"--moves", "12121213"}, "decided by opening move 7"}),
    CaseName());

}  // namespace
}  // namespace sobremesa::console

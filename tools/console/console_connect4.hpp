#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "connect4/board.hpp"

namespace sobremesa::console {

struct Connect4Options {
    std::optional<std::uint64_t> seed;       // random seed; drawn when absent
    std::optional<bool> humanFirst;          // who opens; drawn when absent
    std::optional<std::int32_t> strength;    // fixed search budget instead of the drawn one
    std::vector<std::int32_t> moves;         // opening moves (columns 0 to 6), played before the game
    std::int32_t perftDepth = 0;             // > 0: print move-sequence counts instead of playing
    std::int32_t positionsDepth = 0;         // > 0: print distinct-position counts instead of playing
    bool help = false;
};

// Parses the arguments after "connect4"; on a bad argument writes a message
// to err and returns nothing.
std::optional<Connect4Options> ParseConnect4Options(const std::vector<std::string>& args, std::ostream& err);

void PrintConnect4Usage(std::ostream& out);

// The "connect4" command: perft counts or a game against the computer.
// Returns the process exit code.
int RunConnect4(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// One game against the computer: the board is drawn after every move, the
// human (X, red) enters columns 1 to 7, the computer (O, black) searches on
// its worker thread while the console shows that it is thinking. Ends when
// the game is decided, on "q" or at the end of input. Returns the exit code
// (2 when the opening moves are not legal, otherwise 0).
int PlayConnect4(const Connect4Options& options, std::istream& in, std::ostream& out, std::ostream& err);

// The board in text, top row first: columns numbered 1 to 7, X for red, O
// for black, "." for empty; cells listed in winning (row * 7 + column) are
// shown in brackets.
void DrawBoard(const connect4::Board& board, const std::vector<std::int32_t>& winning, std::ostream& out);

}  // namespace sobremesa::console

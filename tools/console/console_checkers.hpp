#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ai/checkers/self_play.hpp"
#include "rules/checkers/position.hpp"

namespace sobremesa::console {

struct CheckersOptions {
    std::optional<std::uint64_t> seed;          // random seed; drawn when absent
    std::optional<bool> humanFirst;             // who opens; drawn when absent (ignored with --fen)
    checkers::SearchKind player = checkers::SearchKind::MINMAX;  // the computer's searching player
    std::int32_t depth = 2;                     // its AI_MAXPLYLEVEL
    std::optional<checkers::Position> start;    // a starting position instead of the opening
    std::vector<std::string> moves;             // moves to play first, in notation, sides alternating
    bool help = false;
};

// Parses the arguments after "checkers"; on a bad argument writes a message
// to err and returns nothing.
std::optional<CheckersOptions> ParseCheckersOptions(const std::vector<std::string>& args, std::ostream& err);

void PrintCheckersUsage(std::ostream& out);

// The "checkers" command. Returns the process exit code.
int RunCheckers(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// One game against the computer: the human plays White (player 1, from the
// bottom of the board), the computer Black (player 2). The board is drawn
// before every human move; moves are entered as "32-28" or "28x19", or by
// their number in the list shown. Ends when the game is decided, on "q" or
// at the end of input. Returns the exit code (2 when the moves to play first
// are not legal, otherwise 0).
int PlayCheckers(const CheckersOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

// The board in text, Black's side at the top: on the left the pieces (w and b
// for men, W and B for kings, "." for an empty dark square), on the right the
// numbers 1 to 50 of the dark squares.
void DrawCheckersBoard(const checkers::Tabletop& tabletop, std::ostream& out);

}  // namespace sobremesa::console

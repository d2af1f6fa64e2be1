#pragma once

// A second, deliberately plain and slow statement of the checkers rules, kept
// apart from the library's move generation so that the two can be compared:
// pieces in a std::map keyed by (row, column), capture sequences found by
// trying every jump and keeping the whole sequences of the greatest length.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "rules/checkers/cell.hpp"

namespace reference {

struct Piece {
    int player = 0;
    bool king = false;
};

using Board = std::map<std::pair<int, int>, Piece>;

struct Move {
    int origin = -1;             // square number
    std::vector<int> landings;   // square numbers, in order
    std::vector<int> captured;   // square numbers, in the order taken
};

bool operator<(const Move& a, const Move& b);
bool operator==(const Move& a, const Move& b);

// Players 1 and 2 on dark squares; anything else is left out.
Board FromTabletop(const sobremesa::checkers::Tabletop& tabletop);

std::vector<Move> LegalMoves(const Board& board, int player);

// Every capture sequence of the piece on `square` that takes the most pieces
// that piece can take (landing squares only), without the rule about squares
// already landed on.
std::vector<std::vector<int>> LongestSequences(const Board& board, int square);
Board Apply(const Board& board, const Move& move);
uint64_t Perft(const Board& board, int player, int depth);

}  // namespace reference

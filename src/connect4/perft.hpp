#pragma once

#include <cstdint>

#include "connect4/board.hpp"

namespace sobremesa::connect4 {

// The number of move sequences of exactly depth moves from board; a decided
// game (win or draw) ends its sequence, so it is not extended. board is left
// as it was found.
std::uint64_t Perft(Board& board, std::int32_t depth);

// The number of distinct positions reached after exactly depth moves from
// board by sequences counted as in Perft (transpositions counted once).
std::uint64_t CountPositions(const Board& board, std::int32_t depth);

}  // namespace sobremesa::connect4

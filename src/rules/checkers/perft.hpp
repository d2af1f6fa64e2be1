#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/checkers/complete_move.hpp"
#include "rules/checkers/position.hpp"

namespace sobremesa::checkers {

// The number of complete moves of `player` on the grid (the size of
// GetCompleteMoves, without building the moves).
uint64_t CountCompleteMoves(int32_t player, const Tabletop& tabletop);

// The number of sequences of `depth` complete moves from the position, the
// sides alternating. A side that cannot move ends a sequence early (it is not
// counted). Depth 0 counts the empty sequence: 1. A player code other than 1
// or 2 to move has no move. Runs on the compact form of bit_board.hpp.
uint64_t Perft(const Position& position, int depth);

// The same count, made with GetCompleteMoves and ApplyMove on grids at every
// ply (slower; Perft takes this path itself for grids that hold anything else
// than the usual cell values).
uint64_t PerftByCompleteMoves(const Position& position, int depth);

// The count under each first move, in the order of GetCompleteMoves (empty
// for a depth below 1).
std::vector<std::pair<CompleteMove, uint64_t>> PerftDivide(const Position& position, int depth);

constexpr int PERFT_MAX_DEPTH = 20;

// The perft command line: perft [--fen POSITION] [--divide] DEPTH. Writes the
// results to `out`, errors and usage to `err`; returns the process exit status
// (0 on success, 1 for a run that failed, 2 for bad arguments).
int PerftCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace sobremesa::checkers

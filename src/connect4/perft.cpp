/*
 * Walks the game tree from a board in two ways: depth first, making and unmaking moves on one
 * board, to count sequences, and ply by ply over copied boards to count distinct positions.
 * Neither goes on from a position that a move has decided, and a depth of 0 or less gives 1.
 */
#include "connect4/perft.hpp"

#include <unordered_set>
#include <utility>
#include <vector>

namespace sobremesa::connect4 {

std::uint64_t Perft(Board& board, std::int32_t depth) {
    if (depth <= 0) {
        return 1;
    }
    MoveList moves;
    board.GetPossibleMoves(moves);
    // The last ply needs no moves made: a move that ends the game still completes its sequence, so
    // the number of legal columns is the count.
    if (depth == 1) {
        return static_cast<std::uint64_t>(moves.count);
    }
    std::uint64_t count = 0;
    for (const std::int32_t col : moves) {
        board.MakeMove(col);
        if (!board.CheckWinState().has_value()) {
            count += Perft(board, depth - 1);
        }
        board.Unmove(col);
    }
    return count;
}

namespace {

struct PositionKey {
    std::int64_t red;
    std::int64_t black;
    bool operator==(const PositionKey&) const = default;
};

struct PositionHash {
    std::size_t operator()(const PositionKey& key) const {
        const auto mixed = static_cast<std::uint64_t>(key.red) * 0x9E3779B97F4A7C15ull ^
                           static_cast<std::uint64_t>(key.black);
        return static_cast<std::size_t>(mixed ^ (mixed >> 29));
    }
};

}  // namespace

std::uint64_t CountPositions(const Board& board, std::int32_t depth) {
    // Breadth first, one ply at a time; the two bitboards identify a position
    // (the side to move follows from the number of pieces).
    std::vector<Board> frontier{board};
    for (std::int32_t ply = 0; ply < depth; ++ply) {
        std::unordered_set<PositionKey, PositionHash> seen;
        std::vector<Board> next;
        MoveList moves;
        for (Board& position : frontier) {
            // The starting board is extended even if already decided, as in Perft, which tests
            // only after a move.
            if (ply > 0 && position.CheckWinState().has_value()) {
                continue;
            }
            position.GetPossibleMoves(moves);
            for (const std::int32_t col : moves) {
                position.MakeMove(col);
                // Columns 0, 1, 2 and 2, 1, 0 leave the same pieces, so only the first arrival is
                // kept.
                if (seen.insert({position.GetNumRed(), position.GetNumBlack()}).second) {
                    next.push_back(position);
                }
                position.Unmove(col);
            }
        }
        frontier = std::move(next);
    }
    return frontier.size();
}

}  // namespace sobremesa::connect4

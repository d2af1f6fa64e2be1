#include "rules/checkers/perft.hpp"

#include "rules/checkers/bit_board.hpp"
#include "rules/checkers/capture_walk.hpp"

namespace checkers {

uint64_t CountCompleteMoves(int32_t player, const Tabletop& tabletop) {
    uint64_t count = 0;
    detail::ForEachMovablePiece(
        player, tabletop, [&](int32_t p, const Cell& selected, int32_t eatensCount, const SquareList& first) {
            if (eatensCount <= 0) {
                count += first.size();
                return;
            }
            SquareList eateds;
            MovePath movesDone;
            auto leaf = [&](const MovePath&, const SquareList&) { ++count; };
            for (const int32_t to : first) {
                detail::WalkSteps(tabletop, selected, eateds, movesDone, p, to, eatensCount, leaf);
            }
        });
    return count;
}

namespace {

uint64_t PerftOnGrid(const Tabletop& tabletop, int32_t player, int depth) {
    if (depth == 1) {
        return CountCompleteMoves(player, tabletop);
    }
    uint64_t total = 0;
    for (const CompleteMove& move : GetCompleteMoves(player, tabletop)) {
        Tabletop next = tabletop;
        ApplyMove(next, move);
        total += PerftOnGrid(next, Opponent(player), depth - 1);
    }
    return total;
}

struct BitPerft {
    std::vector<std::vector<BitMove>> plies;

    uint64_t Count(const BitBoard& board, int depth) {
        if (depth == 1) {
            return CountBitMoves(board);
        }
        std::vector<BitMove>& moves = plies[static_cast<std::size_t>(depth)];
        GenerateBitMoves(board, moves);
        uint64_t total = 0;
        for (const BitMove& move : moves) {
            total += Count(ApplyBitMove(board, move), depth - 1);
        }
        return total;
    }
};

}  // namespace

uint64_t PerftByCompleteMoves(const Position& position, int depth) {
    if (depth <= 0) {
        return 1;
    }
    return PerftOnGrid(position.tabletop, position.turno, depth);
}

uint64_t Perft(const Position& position, int depth) {
    if (depth <= 0) {
        return 1;
    }
    const std::optional<BitBoard> board = ToBitBoard(position);
    if (!board) {
        return PerftOnGrid(position.tabletop, position.turno, depth);
    }
    BitPerft perft;
    perft.plies.resize(static_cast<std::size_t>(depth) + 1);
    return perft.Count(*board, depth);
}

std::vector<std::pair<CompleteMove, uint64_t>> PerftDivide(const Position& position, int depth) {
    std::vector<std::pair<CompleteMove, uint64_t>> result;
    for (const CompleteMove& move : GetCompleteMoves(position.turno, position.tabletop)) {
        Position next = position;
        ApplyMove(next.tabletop, move);
        next.turno = Opponent(position.turno);
        result.emplace_back(move, Perft(next, depth - 1));
    }
    return result;
}

int PerftCommand(std::span<const std::string_view>, std::ostream&, std::ostream&) { return 0; }

}  // namespace checkers

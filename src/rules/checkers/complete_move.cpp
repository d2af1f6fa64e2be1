/*
 * Builds whole moves from single steps and plays them on a board or a bare grid. GetCompleteMoves
 * branches over every candidate step through WalkSteps, whereas ControllerMove follows one line,
 * taking the first candidate after the given step. Both read an unchanged grid and carry the
 * captures in eateds and the landings beside it, so ApplyMove must come after the move is
 * complete.
 */
#include "rules/checkers/complete_move.hpp"

#include <algorithm>

#include "rules/checkers/capture_walk.hpp"

namespace sobremesa::checkers {

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

int32_t CapturedOnStep(int32_t from, int32_t destino, const Tabletop& tabletop) {
    if (!IsSquare(from) || !IsSquare(destino)) {
        return -1;
    }
    const int targetRow = destino / TAM;
    const int targetColumn = destino % TAM;
    // From 11 to 44 both signs are 1: square 22 is examined, then 33, and a piece on 33 is
    // returned. A step to the adjacent 22 never enters the loop and gives -1. Stopping as soon as
    // either coordinate matches also keeps the walk on the board when the squares do not share a
    // diagonal.
    const int sr = Sign(targetRow - from / TAM);
    const int sc = Sign(targetColumn - from % TAM);
    int r = from / TAM + sr;
    int c = from % TAM + sc;
    while (r != targetRow && c != targetColumn) {
        if (tabletop[r][c].player != 0) {
            return SquareOf(r, c);
        }
        r += sr;
        c += sc;
    }
    return -1;
}

SquareList StepMoves(const Cell& selected, int32_t pos, SquareList& eateds, const MovePath& movesDone,
                     const Tabletop& tabletop) {
    // Direction 0, 0 allows looking back, but the piece just taken is still on the grid and listed
    // in eateds, which stops the walk there.
    SquareList moves = Moves(selected, pos / TAM, pos % TAM, eateds, false, tabletop, 0, 0);
    SquareList fresh;
    for (const int32_t m : moves) {
        if (!movesDone.contains(m)) {
            fresh.push_back(m);
        }
    }
    return fresh.empty() ? moves : fresh;
}

CompleteMoveList GetCompleteMoves(int32_t player, const Tabletop& tabletop) {
    CompleteMoveList out;
    if (player != 1 && player != 2) {
        return out;
    }
    detail::ForEachMovablePiece(
        player, tabletop, [&](int32_t p, const Cell& selected, int32_t eatensCount, const SquareList& first) {
            SquareList eateds;
            MovePath movesDone;
            // The walk pops its lists on the way back, so each finished move needs its own copy.
            // For the same reason eateds and movesDone are empty again before the next first step.
            auto leaf = [&](const MovePath& landings, const SquareList& captured) {
                CompleteMove move;
                move.origin = p;
                move.landings = landings;
                move.captured.append(captured.begin(), captured.end());
                out.push_back(std::move(move));
            };
            for (const int32_t to : first) {
                detail::WalkSteps(tabletop, selected, eateds, movesDone, p, to, eatensCount, leaf);
            }
        });
    return out;
}

std::optional<CompleteMove> ControllerMove(int32_t from, int32_t to, const Tabletop& tabletop) {
    if (!IsSquare(from) || !IsSquare(to)) {
        return std::nullopt;
    }
    const Cell selected = At(tabletop, from);
    // The side comes from the piece itself, not from a turn. The membership test enforces the
    // longest capture: when another piece of that side can take more, this one is refused.
    if (selected.player <= 0 || !GetFichasToMove(selected.player, tabletop).contains(from)) {
        return std::nullopt;
    }
    SquareList eateds;
    int32_t eatensCount = EatensCount(selected, from / TAM, from % TAM, eateds, tabletop, 0, 0);
    if (!Moves(selected, from / TAM, from % TAM, eateds, false, tabletop, 0, 0).contains(to)) {
        return std::nullopt;
    }
    CompleteMove move;
    move.origin = from;
    int32_t pos = from;
    int32_t destino = to;
    for (;;) {
        if (eatensCount >= 1) {
            const int32_t eaten = CapturedOnStep(pos, destino, tabletop);
            if (eaten != -1) {
                eateds.push_back(eaten);
            }
        }
        move.landings.push_back(destino);
        pos = destino;
        // With a count of 2, the first step leaves 1 and the loop goes on, and the second leaves 0
        // and ends it. A plain move starts at 0 and ends after one landing.
        --eatensCount;
        if (eatensCount < 1) {
            break;
        }
        const SquareList next = StepMoves(selected, pos, eateds, move.landings, tabletop);
        if (next.empty()) {
            break;
        }
        destino = next[0];
    }
    move.captured.append(eateds.begin(), eateds.end());
    return move;
}

bool IsLegal(const CompleteMove& move, int32_t player, const Tabletop& tabletop) {
    // Equality covers origin, landings and captures in order, so the same pieces taken along
    // another route are a different move. The whole list is generated on each call.
    const CompleteMoveList moves = GetCompleteMoves(player, tabletop);
    return std::find(moves.begin(), moves.end(), move) != moves.end();
}

// Nothing is checked here, so legality has to be settled beforehand. Each landing becomes the
// source of the next Move, which leaves the piece only on the last one.
void ApplyMove(CheckersBoard& board, const CompleteMove& move) {
    int32_t origen = move.origin;
    for (const int32_t to : move.landings) {
        board.Move(origen, to);
        origen = to;
    }
    for (const int32_t e : move.captured) {
        board.RemoveFicha(e, true);
    }
}

void ApplyMove(Tabletop& tabletop, const CompleteMove& move) {
    int32_t origen = move.origin;
    for (const int32_t to : move.landings) {
        Move(tabletop, origen, to);
        origen = to;
    }
    for (const int32_t e : move.captured) {
        RemoveFicha(tabletop, e);
    }
}

}  // namespace sobremesa::checkers

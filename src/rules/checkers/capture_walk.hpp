#pragma once

#include <cstdint>

#include "rules/checkers/complete_move.hpp"

namespace sobremesa::checkers::detail {

// Records the step pos -> destino of a move the way the turn controller does
// (the captured piece found on the diagonal, the landing square appended to the
// path) and goes on with every candidate of the next step while captures
// remain; `leaf(movesDone, eateds)` is called for every completed move.
template <typename Leaf>
void WalkSteps(const Tabletop& tabletop, const Cell& selected, SquareList& eateds, MovePath& movesDone, int32_t pos,
               int32_t destino, int32_t eatensCount, Leaf& leaf) {
    bool tookPiece = false;
    if (eatensCount >= 1) {
        const int32_t eaten = CapturedOnStep(pos, destino, tabletop);
        if (eaten != -1) {
            eateds.push_back(eaten);
            tookPiece = true;
        }
    }
    movesDone.push_back(destino);
    --eatensCount;
    bool continued = false;
    if (eatensCount >= 1) {
        const SquareList next = StepMoves(selected, destino, eateds, movesDone, tabletop);
        for (const int32_t to : next) {
            WalkSteps(tabletop, selected, eateds, movesDone, destino, to, eatensCount, leaf);
            continued = true;
        }
    }
    if (!continued) {
        leaf(static_cast<const MovePath&>(movesDone), static_cast<const SquareList&>(eateds));
    }
    movesDone.pop_back();
    if (tookPiece) {
        eateds.pop_back();
    }
}

// Calls first(p, selected, eatensCount, firstSteps) for every movable piece of player.
template <typename PieceVisitor>
void ForEachMovablePiece(int32_t player, const Tabletop& tabletop, PieceVisitor&& visit) {
    const SquareList fichas = GetFichasToMove(player, tabletop);
    SquareList eateds;
    for (const int32_t p : fichas) {
        const Cell selected = At(tabletop, p);
        const int32_t eatensCount = EatensCount(selected, p / TAM, p % TAM, eateds, tabletop, 0, 0);
        const SquareList first = Moves(selected, p / TAM, p % TAM, eateds, false, tabletop, 0, 0);
        visit(p, selected, eatensCount, first);
    }
}

}  // namespace sobremesa::checkers::detail

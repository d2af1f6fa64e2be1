#pragma once

#include <cstdint>

#include "rules/checkers/cell.hpp"

namespace sobremesa::checkers {

// A board together with the player to move (1 or 2).
struct Position {
    Tabletop tabletop = EmptyTabletop();
    int32_t turno = 1;

    friend bool operator==(const Position&, const Position&) = default;
};

// The opening position with player 1 to move.
inline Position OpeningPosition() { return Position{OpeningTabletop(), 1}; }

constexpr int32_t Opponent(int32_t player) { return player % 2 + 1; }

}  // namespace sobremesa::checkers

#pragma once

#include <cstdint>

#include "connect4/board.hpp"
#include "connect4/random.hpp"

namespace sobremesa::connect4 {

// Random-playout evaluation of one candidate move.
class MinMax {
public:
    MinMax() = default;
    explicit MinMax(std::int32_t str) : Strength(str) {}

    void SetStrength(std::int32_t str) { Strength = str; }
    std::int32_t GetStrength() const { return Strength; }

    // The value of GameBoard for the side that made the last move
    // (GameBoard.CurrentOpponent): Strength random moves are played as a
    // series of random games from GameBoard; each finished game adds +1 for a
    // win of that side, -1 for a loss and 0 for a draw; the sum is divided by
    // Strength. A game still running when the budget is spent counts for
    // nothing. col does not affect the value. A budget of 0 or less is worth 0.
    float FindDeepValue(const Board& GameBoard, std::int32_t col, Random& random) const;

private:
    std::int32_t Strength = 30000;
};

}  // namespace sobremesa::connect4

#pragma once

#include <cstdint>

#include "connect4/board.hpp"
#include "connect4/min_max.hpp"
#include "connect4/random.hpp"

namespace sobremesa::connect4 {

// The computer opponent: tries every legal column and keeps the best value;
// a column that wins at once is worth 1, one that fills the board 0, and any
// other is valued by random playouts.
class AIPlayer {
public:
    AIPlayer() : AIPlayer(30000) {}
    explicit AIPlayer(std::int32_t str) : Strength(str), alg(str) {}

    // The budget of random moves per candidate column.
    std::int32_t Strength;

    // The column chosen for GameBoard.CurrentPlayer, or -1 when no column is
    // legal. Of equally valued columns the lowest wins. GameBoard is used for
    // trial moves and is left exactly as it was found.
    std::int32_t TakeTurn(Board& GameBoard, Random& random);

    // The value of GameBoard, in which the candidate move in col has just
    // been made, for the side that made it.
    float FindMoveValue(Board& GameBoard, std::int32_t col, Random& random);

private:
    MinMax alg;
};

}  // namespace sobremesa::connect4

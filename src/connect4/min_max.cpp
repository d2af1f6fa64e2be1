#include "connect4/min_max.hpp"

namespace sobremesa::connect4 {

float MinMax::FindDeepValue(const Board& GameBoard, std::int32_t /*col*/, Random& random) const {
    if (Strength <= 0) {
        return 0.0f;
    }
    // The side being evaluated made the last move; its win is BLACKWIN when
    // RED is to move and REDWIN when BLACK is to move.
    const BoardState toMove = GameBoard.CurrentPlayer;
    const auto IsOurWin = [toMove](WinState result) {
        return (result == WinState::BLACKWIN && toMove == BoardState::RED) ||
               (result == WinState::REDWIN && toMove == BoardState::BLACK);
    };

    Board board = GameBoard;
    MoveList moves;
    std::int32_t total = 0;
    for (std::int32_t i = 0; i < Strength; ++i) {
        const std::int32_t count = board.GetPossibleMoves(moves);
        if (count == 0) {
            // Only a full board has no legal column, and a full board is a
            // draw: nothing to add, start again.
            board = GameBoard;
            continue;
        }
        board.MakeMove(moves[random.Range(0, count)]);
        const std::optional<WinState> result = board.CheckWinState();
        if (!result.has_value()) {
            continue;
        }
        if (*result != WinState::TIE) {
            total += IsOurWin(*result) ? 1 : -1;
        }
        board = GameBoard;
    }
    return static_cast<float>(total) / static_cast<float>(Strength);
}

}  // namespace sobremesa::connect4

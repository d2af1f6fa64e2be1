/*
 * Picks the computer's column by looking one move ahead: each legal move is made on the caller's
 * board, scored for the side that made it, and taken back before the next. Finished positions get
 * a fixed score, the others a playout average from -1 to 1.
 */
#include "connect4/ai_player.hpp"

#include <limits>

namespace sobremesa::connect4 {

std::int32_t AIPlayer::TakeTurn(Board& GameBoard, Random& random) {
    MoveList moves;
    GameBoard.GetPossibleMoves(moves);
    float bestValue = std::numeric_limits<float>::lowest();
    std::int32_t bestCol = -1;
    for (const std::int32_t col : moves) {
        GameBoard.MakeMove(col);
        const float value = FindMoveValue(GameBoard, col, random);
        GameBoard.Unmove(col);
        if (value > bestValue) {
            bestValue = value;
            bestCol = col;
        }
    }
    return bestCol;
}

float AIPlayer::FindMoveValue(Board& GameBoard, std::int32_t col, Random& random) {
    const std::optional<WinState> result = GameBoard.CheckWinState();
    if (result.has_value()) {
        if (*result == WinState::TIE) {
            return 0.0f;
        }
        // MakeMove has already passed the turn, so RED to move means BLACK made the candidate
        // move.
        const bool candidateWon = (*result == WinState::BLACKWIN && GameBoard.CurrentPlayer == BoardState::RED) ||
                                  (*result == WinState::REDWIN && GameBoard.CurrentPlayer == BoardState::BLACK);
        return candidateWon ? 1.0f : -1.0f;
    }
    alg.SetStrength(Strength);
    return alg.FindDeepValue(GameBoard, col, random);
}

}  // namespace sobremesa::connect4

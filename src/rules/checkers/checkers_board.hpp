#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "rules/checkers/cell.hpp"
#include "rules/checkers/move_generation.hpp"

namespace sobremesa::checkers {

// Moves the piece on `from` to `to` on a grid and crowns it when it lands on its
// far row (row 9 for player 1, row 0 for player 2); a king stays a king. It does
// not remove captured pieces and does not check that `from` holds a piece or
// that `to` is empty. A move onto its own square keeps the piece; squares
// outside 0 to 99 leave the grid unchanged.
void Move(Tabletop& tabletop, int32_t from, int32_t to);

// Empties square `from` of a grid (player 0, king false; valid is kept).
void RemoveFicha(Tabletop& tabletop, int32_t from);

// The live board of a checkers match: its grid and the test-position lists,
// with the operations that change it (Move, RemoveFicha) and the rules
// operations on it. The match component wraps one of these.
class CheckersBoard {
public:
    using LogFunction = std::function<void(std::string_view)>;

    // The grid, indexed [row][column]; all cells zero until Init.
    Tabletop tabletop{};
    // Row-major copy of the 100 cells, rebuilt after Init, Move and RemoveFicha.
    std::vector<Cell> tablero;
    // Test position: player and king flag of the 100 cells in row-major order.
    std::vector<int32_t> save;
    std::vector<bool> kings;
    // When true, Init builds the board from save and kings.
    bool load = false;
    // Where diagnostic lines go; may be empty.
    LogFunction log;

    CheckersBoard() = default;
    explicit CheckersBoard(LogFunction logFunction) : log(std::move(logFunction)) {}

    // The opening position, or with `load` the position in save and kings. Lists
    // shorter than 100 entries cannot describe a board: the opening position is
    // set instead and a diagnostic line says so.
    void Init();

    // A copy of the cell on p; a light, off-board cell for a number outside 0 to 99.
    Cell GetCelda(int32_t p) const;
    bool IsKing(int32_t p) const;
    // Player has a man (a piece that is not a king) on some dark square.
    bool HasPion(int32_t player) const;
    Tabletop& GetTablero() { return tabletop; }
    const Tabletop& GetTablero() const { return tabletop; }

    // Moves the piece and crowns it on its far row, see checkers::Move.
    void Move(int32_t from, int32_t to);
    // Empties the square; with v a diagnostic line names it.
    void RemoveFicha(int32_t from, bool v);
    // Copies the board into save and kings. The argument is not used.
    void SaveState(int32_t turno);

    // Rules operations on the live board.
    int32_t EatensCount(int32_t pos) const;
    SquareList Eatens(int32_t pos) const;
    SquareList Moves(int32_t pos, bool all, const Cell& origen, SquareList& addeds) const;
    SquareList GetFichasToMove(int32_t player) const;
    int32_t GetPath(int32_t orig, int32_t eated) const;

    // The general forms; a null tabletop means the live board.
    SquareList GetFichasToMove(int32_t player, const Tabletop* grid) const;
    int32_t EatensCount(const Cell& origen, int x, int y, SquareList& addeds, const Tabletop* grid, int dirx,
                        int diry) const;
    SquareList Moves(const Cell& origen, int x, int y, SquareList& addeds, bool all, const Tabletop* grid,
                     int dirx, int diry) const;
    SquareList Eatens(const Cell& origen, int x, int y, SquareList& addeds, bool all, const Tabletop* grid,
                      int dirx, int diry) const;
    int32_t GetPath(int32_t orig, int32_t eated, const Tabletop* grid) const;

private:
    const Tabletop& Grid(const Tabletop* grid) const { return grid != nullptr ? *grid : tabletop; }
    void RebuildTablero();
    void Log(std::string_view line) const;
};

}  // namespace sobremesa::checkers

/*
 * Keeps the board of a match and changes it in place, while questions about captures and moves go
 * to the free rules functions, which get the grid as an argument. Init, Move and RemoveFicha first
 * edit tabletop and then copy it into tablero, so the two agree afterwards; a write made straight
 * through GetTablero does not refresh tablero. SaveState and Init are a pair: the first writes
 * save and kings, the second reads them back when load is set.
 */
#include "rules/checkers/checkers_board.hpp"

#include <string>

namespace sobremesa::checkers {

void Move(Tabletop& tabletop, int32_t from, int32_t to) {
    if (!IsSquare(from) || !IsSquare(to)) {
        return;
    }
    // A copy, not a reference: the source is emptied before the target is written, so with from
    // equal to to a reference would lose the piece.
    Cell moved = At(tabletop, from);
    Cell& source = At(tabletop, from);
    source.player = 0;
    source.king = false;
    const int row = to / TAM;
    // Only the row landed on counts: player 1 going from 82 to 93 reaches row 9 and becomes a
    // king.
    if ((row == 0 && moved.player == 2) || (row == TAM - 1 && moved.player == 1)) {
        moved.king = true;
    }
    // This overwrites the whole cell, including valid, so both squares should be dark for the flag
    // to stay right.
    At(tabletop, to) = moved;
}

void RemoveFicha(Tabletop& tabletop, int32_t from) {
    if (!IsSquare(from)) {
        return;
    }
    Cell& cell = At(tabletop, from);
    cell.player = 0;
    cell.king = false;
}

void CheckersBoard::Init() {
    bool fromLists = load;
    // The loop below indexes both lists up to 99 without a bounds check, so one short list is
    // enough to refuse them. Extra entries are ignored, and load itself stays set, so a later Init
    // tries the lists again.
    if (load && (save.size() < static_cast<std::size_t>(SQUARES) || kings.size() < static_cast<std::size_t>(SQUARES))) {
        Log("CheckersBoard: the saved position needs 100 entries in save and kings (it has " +
            std::to_string(save.size()) + " and " + std::to_string(kings.size()) +
            "); the opening position is used instead");
        fromLists = false;
    }
    for (int r = 0; r < TAM; ++r) {
        for (int c = 0; c < TAM; ++c) {
            const int32_t p = SquareOf(r, c);
            Cell& cell = tabletop[r][c];
            cell.valid = r % 2 == c % 2;
            cell.king = fromLists ? static_cast<bool>(kings[static_cast<std::size_t>(p)]) : false;
            // The saved player of a light square is ignored; the geometry alone decides that it is
            // -1.
            if (!cell.valid) {
                cell.player = -1;
            } else if (fromLists) {
                cell.player = save[static_cast<std::size_t>(p)];
            } else {
                cell.player = r <= 3 ? 1 : (r >= 6 ? 2 : 0);
            }
        }
    }
    RebuildTablero();
}

Cell CheckersBoard::GetCelda(int32_t p) const {
    if (!IsSquare(p)) {
        return Cell{-1, false, false};
    }
    return At(tabletop, p);
}

bool CheckersBoard::IsKing(int32_t p) const { return IsSquare(p) && At(tabletop, p).king; }

bool CheckersBoard::HasPion(int32_t player) const {
    for (const auto& row : tabletop) {
        for (const Cell& cell : row) {
            if (cell.valid && cell.player == player && !cell.king) {
                return true;
            }
        }
    }
    return false;
}

void CheckersBoard::Move(int32_t from, int32_t to) {
    if (!IsSquare(from) || !IsSquare(to)) {
        Log("CheckersBoard: Move from " + std::to_string(from) + " to " + std::to_string(to) +
            " names a square outside 0 to 99; nothing moved");
        return;
    }
    // The qualification is needed because the member Move hides the free function of the same
    // name.
    checkers::Move(tabletop, from, to);
    RebuildTablero();
}

void CheckersBoard::RemoveFicha(int32_t from, bool v) {
    if (!IsSquare(from)) {
        Log("CheckersBoard: RemoveFicha on square " + std::to_string(from) + ", outside 0 to 99; nothing removed");
        return;
    }
    checkers::RemoveFicha(tabletop, from);
    RebuildTablero();
    if (v) {
        Log("RemoveFicha " + std::to_string(from));
    }
}

// The row-major order must match the index Init reads with: row 3, column 5 is entry 35. Clearing
// first keeps the lists at exactly 100 entries. The load flag is left alone, so the caller has to
// set it before Init uses them.
void CheckersBoard::SaveState(int32_t /*turno*/) {
    save.clear();
    kings.clear();
    for (const auto& row : tabletop) {
        for (const Cell& cell : row) {
            save.push_back(cell.player);
            kings.push_back(cell.king);
        }
    }
}

int32_t CheckersBoard::EatensCount(int32_t pos) const {
    SquareList addeds;
    // The empty addeds means nothing has been taken yet, and direction 0, 0 means the piece has
    // not come from anywhere, so no direction is ruled out as a step back.
    return checkers::EatensCount(GetCelda(pos), pos / TAM, pos % TAM, addeds, tabletop, 0, 0);
}

SquareList CheckersBoard::Eatens(int32_t pos) const {
    SquareList addeds;
    return checkers::Eatens(GetCelda(pos), pos / TAM, pos % TAM, addeds, true, tabletop, 0, 0);
}

// Squares in addeds count as pieces already taken, and while it has entries no plain moves are
// listed. The search pushes and pops on it but leaves it as it was on return.
SquareList CheckersBoard::Moves(int32_t pos, bool all, const Cell& origen, SquareList& addeds) const {
    return checkers::Moves(origen, pos / TAM, pos % TAM, addeds, all, tabletop, 0, 0);
}

SquareList CheckersBoard::GetFichasToMove(int32_t player) const { return checkers::GetFichasToMove(player, tabletop); }

int32_t CheckersBoard::GetPath(int32_t orig, int32_t eated) const { return checkers::GetPath(orig, eated, tabletop); }

SquareList CheckersBoard::GetFichasToMove(int32_t player, const Tabletop* grid) const {
    return checkers::GetFichasToMove(player, Grid(grid));
}

int32_t CheckersBoard::EatensCount(const Cell& origen, int x, int y, SquareList& addeds, const Tabletop* grid,
                                   int dirx, int diry) const {
    return checkers::EatensCount(origen, x, y, addeds, Grid(grid), dirx, diry);
}

SquareList CheckersBoard::Moves(const Cell& origen, int x, int y, SquareList& addeds, bool all,
                                const Tabletop* grid, int dirx, int diry) const {
    return checkers::Moves(origen, x, y, addeds, all, Grid(grid), dirx, diry);
}

SquareList CheckersBoard::Eatens(const Cell& origen, int x, int y, SquareList& addeds, bool all,
                                 const Tabletop* grid, int dirx, int diry) const {
    return checkers::Eatens(origen, x, y, addeds, all, Grid(grid), dirx, diry);
}

int32_t CheckersBoard::GetPath(int32_t orig, int32_t eated, const Tabletop* grid) const {
    return checkers::GetPath(orig, eated, Grid(grid));
}

void CheckersBoard::RebuildTablero() {
    // Without this the 100 cells would be appended to the previous copy.
    tablero.clear();
    tablero.reserve(static_cast<std::size_t>(SQUARES));
    for (const auto& row : tabletop) {
        tablero.insert(tablero.end(), row.begin(), row.end());
    }
}

void CheckersBoard::Log(std::string_view line) const {
    // Calling an empty std::function throws, so a board without a log function drops the line
    // here.
    if (log) {
        log(line);
    }
}

}  // namespace sobremesa::checkers

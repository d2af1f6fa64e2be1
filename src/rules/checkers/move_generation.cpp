#include "rules/checkers/move_generation.hpp"

#include <algorithm>
#include <cstdlib>

namespace sobremesa::checkers {

namespace {

bool IsOpponent(int32_t v, const Cell& origen) { return v != 0 && v != origen.player; }

bool IsExcluded(const Direction& d, int dirx, int diry) { return d.dr == -dirx && d.dc == -diry; }

}  // namespace

Tabletop EmptyTabletop() {
    Tabletop tabletop{};
    for (int r = 0; r < TAM; ++r) {
        for (int c = 0; c < TAM; ++c) {
            const bool dark = r % 2 == c % 2;
            tabletop[r][c] = Cell{dark ? 0 : -1, dark, false};
        }
    }
    return tabletop;
}

Tabletop OpeningTabletop() {
    Tabletop tabletop = EmptyTabletop();
    for (int r = 0; r < TAM; ++r) {
        for (int c = 0; c < TAM; ++c) {
            if (tabletop[r][c].valid) {
                tabletop[r][c].player = r <= 3 ? 1 : (r >= 6 ? 2 : 0);
            }
        }
    }
    return tabletop;
}

int32_t EatensCount(const Cell& origen, int x, int y, SquareList& addeds, const Tabletop& tabletop, int dirx,
                    int diry) {
    int32_t best = 0;
    for (const Direction& d : DIRECTIONS) {
        if (IsExcluded(d, dirx, diry)) {
            continue;
        }
        bool taken = false;
        int r = x;
        int c = y;
        for (;;) {
            r += d.dr;
            c += d.dc;
            if (!OnBoard(r, c)) {
                break;
            }
            const int32_t q = SquareOf(r, c);
            if (!taken && !addeds.contains(q)) {
                // Looking for a piece to jump.
                const int32_t v = tabletop[r][c].player;
                if (IsOpponent(v, origen)) {
                    addeds.push_back(q);
                    taken = true;
                    continue;
                }
                if (v == 0 && origen.king) {
                    continue;  // a king slides over empty squares
                }
                break;  // own piece, or an empty square in front of a man
            }
            // A piece was just jumped, or q holds a piece taken earlier in the sequence.
            if (tabletop[r][c].player == 0) {
                const int32_t n = EatensCount(origen, r, c, addeds, tabletop, d.dr, d.dc);
                best = std::max(best, n + 1);
                if (origen.king) {
                    continue;  // the next square beyond may be another landing square
                }
            }
            break;
        }
        if (taken) {
            addeds.pop_back();
        }
    }
    return best;
}

SquareList Moves(const Cell& origen, int x, int y, SquareList& addeds, bool all, const Tabletop& tabletop,
                 int dirx, int diry) {
    SquareList result;
    int32_t best = 0;
    for (const Direction& d : DIRECTIONS) {
        if (IsExcluded(d, dirx, diry)) {
            continue;
        }
        SquareList list;
        int32_t e = 0;  // the best capture count found in this direction
        bool taken = false;
        int r = x;
        int c = y;
        for (;;) {
            r += d.dr;
            c += d.dc;
            if (!OnBoard(r, c)) {
                break;
            }
            const int32_t q = SquareOf(r, c);
            if (taken || addeds.contains(q)) {
                if (tabletop[r][c].player != 0) {
                    break;
                }
                // A landing square. Plain moves found earlier in this direction give way to the capture.
                if (e == 0) {
                    list.clear();
                }
                const int32_t n = EatensCount(origen, r, c, addeds, tabletop, d.dr, d.dc) + 1;
                if (n >= e) {
                    if (n > e) {
                        list.clear();
                        e = n;
                    }
                    list.push_back(q);
                    if (all) {
                        list.append(Moves(origen, r, c, addeds, true, tabletop, d.dr, d.dc));
                    }
                }
                if (!origen.king) {
                    break;
                }
                continue;
            }
            const int32_t v = tabletop[r][c].player;
            if (IsOpponent(v, origen)) {
                addeds.push_back(q);
                taken = true;
                continue;
            }
            if (v == 0) {
                if (addeds.empty() && (origen.king || d.dr == ForwardStep(origen.player))) {
                    list.push_back(q);  // a plain move
                }
                if (origen.king) {
                    continue;
                }
                break;
            }
            break;  // own piece
        }
        if (taken) {
            addeds.pop_back();
        }
        if (e >= best) {
            if (e > best) {
                result.clear();
            }
            result.append(list);
            best = e;
        }
    }
    return result;
}

// Notes on the bookkeeping of one direction (kept as it is, callers rely on the lists it gives):
// when two landing squares of a direction tie, the second drops the piece that is already
// gathered and n becomes one less than the length of their sequence, so a later landing square
// of that length replaces what was gathered; and a direction that ends with n below the length
// of what it gathered clears whatever earlier directions added to the result.
SquareList Eatens(const Cell& origen, int x, int y, SquareList& addeds, bool all, const Tabletop& tabletop,
                  int dirx, int diry) {
    SquareList result;
    for (const Direction& d : DIRECTIONS) {
        if (IsExcluded(d, dirx, diry)) {
            continue;
        }
        SquareList path;
        SquareList gathered;
        std::size_t n = 0;
        bool taken = false;
        int r = x;
        int c = y;
        for (;;) {
            r += d.dr;
            c += d.dc;
            if (!OnBoard(r, c)) {
                break;
            }
            const int32_t q = SquareOf(r, c);
            if (!taken && !addeds.contains(q)) {
                const int32_t v = tabletop[r][c].player;
                if (IsOpponent(v, origen)) {
                    addeds.push_back(q);
                    taken = true;
                    continue;
                }
                if (v == 0 && origen.king) {
                    continue;
                }
                break;
            }
            if (tabletop[r][c].player != 0) {
                break;
            }
            // A landing square: the piece jumped in this direction, then its continuation.
            path.clear();
            path.push_back(addeds.back());
            if (all) {
                path.append(Eatens(origen, r, c, addeds, true, tabletop, d.dr, d.dc));
            }
            if (path.size() >= n) {
                if (path.size() > n) {
                    gathered.clear();
                } else {
                    path.erase(path.begin());  // the piece is already in gathered
                }
                gathered.append(path);
                n = path.size();
            }
            if (!origen.king) {
                break;
            }
        }
        if (taken) {
            addeds.pop_back();
        }
        if (n < gathered.size()) {
            result.clear();
        }
        result.append(gathered);
    }
    return result;
}

SquareList GetFichasToMove(int32_t player, const Tabletop& tabletop) {
    SquareList counted;  // squares of player's pieces, with their counts alongside
    SmallList<int32_t, 64> counts;
    int32_t max = 0;
    SquareList addeds;
    for (int32_t p = 0; p < SQUARES; ++p) {
        const Cell& cell = At(tabletop, p);
        if (cell.player != player) {
            continue;
        }
        const int32_t n = EatensCount(cell, p / TAM, p % TAM, addeds, tabletop, 0, 0);
        counted.push_back(p);
        counts.push_back(n);
        max = std::max(max, n);
    }
    SquareList result;
    if (max > 0) {
        for (std::size_t i = 0; i < counted.size(); ++i) {
            if (counts[i] == max) {
                result.push_back(counted[i]);
            }
        }
        return result;
    }
    for (const int32_t p : counted) {
        const Cell& cell = At(tabletop, p);
        const int r = p / TAM;
        const int c = p % TAM;
        const int forward = ForwardStep(cell.player);
        auto emptyAt = [&](int row, int column) {
            return OnBoard(row, column) && tabletop[row][column].player == 0;
        };
        bool movable = emptyAt(r + forward, c - 1) || emptyAt(r + forward, c + 1);
        if (!movable && cell.king) {
            movable = emptyAt(r - forward, c - 1) || emptyAt(r - forward, c + 1);
        }
        if (movable) {
            result.push_back(p);
        }
    }
    return result;
}

int32_t GetPath(int32_t orig, int32_t eated, const Tabletop& tabletop) {
    if (!IsSquare(orig) || !IsSquare(eated) || orig == eated) {
        return -1;
    }
    const int dr = eated / TAM - orig / TAM;
    const int dc = eated % TAM - orig % TAM;
    if (std::abs(dr) != std::abs(dc)) {
        return -1;
    }
    const int sr = dr / std::abs(dr);
    const int sc = dc / std::abs(dc);
    int r = orig / TAM;
    int c = orig % TAM;
    for (;;) {
        r += sr;
        c += sc;
        if (r == eated / TAM || c == eated % TAM) {
            return eated + TAM * sr + sc;
        }
        if (tabletop[r][c].player != 0) {
            return -1;
        }
    }
}

}  // namespace sobremesa::checkers

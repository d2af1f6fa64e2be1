/*
 * Generates, counts and applies checkers moves on 64-bit masks, one bit per dark square. A
 * Position is first converted to a BitBoard; SideToMove then splits that into masks seen from the
 * player whose turn it is. VisitMoves decides between captures and plain moves: if anything can be
 * taken, only pieces reaching the longest capture are visited, and WalkCaptures spells out their
 * sequences using MaxCaptures to discard shorter branches. Generating and counting share this
 * path, so both follow the same rules. The functions keep no state between calls.
 */
#include "rules/checkers/bit_board.hpp"

#include <algorithm>
#include <bit>

namespace sobremesa::checkers {

namespace {

// Shifts of the four diagonal steps, in the usual direction order
// (-1,-1), (-1,+1), (+1,-1), (+1,+1).
constexpr int STEPS[4] = {-6, -5, +5, +6};

// Dark squares are those whose row and column have the same parity, so the first dark column of a
// row is row % 2 and the rest follow two apart.
constexpr uint64_t RowBits(int row) {
    uint64_t bits = 0;
    for (int c = row % 2; c < TAM; c += 2) {
        bits |= uint64_t{1} << BitOfSquare(SquareOf(row, c));
    }
    return bits;
}

// Far rows: where a man of player 1 (index 0) or player 2 (index 1) is crowned.
constexpr uint64_t FAR_ROW[2] = {RowBits(TAM - 1), RowBits(0)};

constexpr uint64_t Bit(int b) { return uint64_t{1} << b; }

// Must be checked before Bit(b) is formed: a ray can step to a negative index, and shifting by a
// negative amount is undefined. The mask test also rejects bits inside the range that are no
// square, which is how rays stop at the side edges.
constexpr bool OnBits(int b) { return b >= 0 && b < 55 && ((BIT_BOARD_SQUARES >> b) & 1) != 0; }

// Moves a whole set of pieces one diagonal step at once. A negative step becomes a right shift, as
// shift counts cannot be negative, and the mask drops pieces that left the board.
constexpr uint64_t Shift(uint64_t bits, int step) {
    return (step > 0 ? bits << step : bits >> -step) & BIT_BOARD_SQUARES;
}

// The rules of one moving piece for the capture search.
struct Mover {
    uint64_t opponents;  // opponent pieces, taken ones included (they stay on the board)
    uint64_t occupied;   // every piece, the mover on its starting square included
    uint64_t farRow;
    bool king;
};

// The most pieces the mover can take from `pos`, given the pieces already taken.
int MaxCaptures(const Mover& m, int pos, uint64_t taken) {
    int best = 0;
    // Taken pieces leave this mask but stay in m.occupied, so they can be neither jumped again nor
    // passed over. Each recursion therefore takes a new piece, which guarantees that the search
    // ends.
    const uint64_t jumpable = m.opponents & ~taken;
    for (const int step : STEPS) {
        int s = pos + step;
        // A king slides over empty squares to the first piece or the edge; a man only looks at the
        // adjacent square.
        if (m.king) {
            while (OnBits(s) && (m.occupied & Bit(s)) == 0) {
                s += step;
            }
        }
        if (!OnBits(s) || (jumpable & Bit(s)) == 0) {
            continue;
        }
        const uint64_t next = taken | Bit(s);
        // Landing squares start just behind the jumped piece. With step +6, a man on bit 12 jumps
        // bit 18 and lands on bit 24; a king may also land on any further empty square of that
        // ray.
        for (int l = s + step; OnBits(l) && (m.occupied & Bit(l)) == 0; l += step) {
            best = std::max(best, 1 + MaxCaptures(m, l, next));
            if (!m.king) {
                break;
            }
        }
    }
    return best;
}

// Size of the stack arrays below. Board bits stay under 55 and each jump takes a different piece,
// so neither the landings of one step nor those of one sequence can fill it.
constexpr int MAX_STEPS = 64;

// Walks the longest sequences from `pos` step by step: each step takes the
// landing squares whose continuation still makes the full count, leaving out the
// squares already landed on unless no other remains; emit(to, taken, crowns)
// is called for each completed sequence.
template <typename Emit>
void WalkCaptures(const Mover& m, int pos, int remaining, uint64_t taken, bool crowns, int* landed, int landedCount,
                  Emit& emit) {
    struct Candidate {
        int landing;
        uint64_t taken;
    };
    Candidate candidates[MAX_STEPS];
    int count = 0;
    int fresh = 0;
    const uint64_t jumpable = m.opponents & ~taken;
    for (const int step : STEPS) {
        int s = pos + step;
        if (m.king) {
            while (OnBits(s) && (m.occupied & Bit(s)) == 0) {
                s += step;
            }
        }
        if (!OnBits(s) || (jumpable & Bit(s)) == 0) {
            continue;
        }
        const uint64_t next = taken | Bit(s);
        for (int l = s + step; OnBits(l) && (m.occupied & Bit(l)) == 0; l += step) {
            // Keeps a landing only if the full count is still reachable: with 3 remaining, the
            // square must allow exactly 2 more captures after this one.
            if (1 + MaxCaptures(m, l, next) == remaining && count < MAX_STEPS) {
                candidates[count++] = Candidate{l, next};
                if (std::find(landed, landed + landedCount, l) == landed + landedCount) {
                    ++fresh;
                }
            }
            if (!m.king) {
                break;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        const Candidate& c = candidates[i];
        // Squares already visited in this sequence are skipped only while a fresh one exists;
        // otherwise the sequence could not be completed.
        if (fresh > 0 && std::find(landed, landed + landedCount, c.landing) != landed + landedCount) {
            continue;
        }
        // Once set, the flag stays set for the rest of the sequence, so a man that touches the far
        // row midway is crowned at the end. It still captures as a man until then, because m.king
        // does not change.
        const bool crownsNow = crowns || (!m.king && (m.farRow & Bit(c.landing)) != 0);
        if (remaining == 1 || landedCount >= MAX_STEPS) {
            emit(c.landing, c.taken, crownsNow);
            continue;
        }
        // Sibling branches reuse this slot; each call reads only the first landedCount entries, so
        // leftovers from an earlier branch are not seen.
        landed[landedCount] = c.landing;
        WalkCaptures(m, c.landing, remaining - 1, c.taken, crownsNow, landed, landedCount + 1, emit);
    }
}

struct Side {
    uint64_t own;
    uint64_t opponents;
    uint64_t ownMen;
    uint64_t ownKings;
    uint64_t empty;
    uint64_t farRow;
    int forward[2];  // the two forward steps of a man
};

Side SideToMove(const BitBoard& board) {
    // Player 1 uses index 0 and advances towards higher bits; any other turno value is treated as
    // player 2, which advances towards lower bits.
    const int me = board.turno == 1 ? 0 : 1;
    Side side{};
    side.own = board.pieces[me];
    side.opponents = board.pieces[1 - me];
    side.ownKings = side.own & board.kings;
    side.ownMen = side.own & ~board.kings;
    side.empty = BIT_BOARD_SQUARES & ~(side.own | side.opponents);
    side.farRow = FAR_ROW[me];
    if (me == 0) {
        side.forward[0] = +5;
        side.forward[1] = +6;
    } else {
        side.forward[0] = -6;
        side.forward[1] = -5;
    }
    return side;
}

// Whether some piece of the side can take something: men by shifts, kings by rays.
bool AnyCapture(const Side& side) {
    for (const int step : STEPS) {
        // The inner shift finds opponents next to a man, the outer one the squares right behind
        // them. Men capture in all four directions, although they move only forward.
        if ((Shift(Shift(side.ownMen, step) & side.opponents, step) & side.empty) != 0) {
            return true;
        }
    }
    // k &= k - 1 clears the lowest set bit, so the loop visits each king once, lowest bit first:
    // 1100 becomes 1000, then 0.
    for (uint64_t k = side.ownKings; k != 0; k &= k - 1) {
        const int pos = std::countr_zero(k);
        for (const int step : STEPS) {
            int s = pos + step;
            while (OnBits(s) && (side.empty & Bit(s)) != 0) {
                s += step;
            }
            if (OnBits(s) && (side.opponents & Bit(s)) != 0 && OnBits(s + step) && (side.empty & Bit(s + step)) != 0) {
                return true;
            }
        }
    }
    return false;
}

// Calls capture(mover, from, count) for every piece with the longest capture, or
// plain(from, to, crowns) for every plain move when nothing can be taken.
template <typename Capture, typename Plain>
void VisitMoves(const BitBoard& board, Capture&& capture, Plain&& plain) {
    const Side side = SideToMove(board);
    if (AnyCapture(side)) {
        int counts[64];
        int best = 0;
        const uint64_t occupied = side.own | side.opponents;
        // Two passes are needed, because the longest capture is known only after every piece has
        // been measured. Only entries of counts for own pieces are written, and the second pass
        // reads just those.
        for (uint64_t p = side.own; p != 0; p &= p - 1) {
            const int from = std::countr_zero(p);
            const Mover m{side.opponents, occupied, side.farRow, (side.ownKings & Bit(from)) != 0};
            counts[from] = MaxCaptures(m, from, 0);
            best = std::max(best, counts[from]);
        }
        for (uint64_t p = side.own; p != 0; p &= p - 1) {
            const int from = std::countr_zero(p);
            if (counts[from] == best) {
                const Mover m{side.opponents, occupied, side.farRow, (side.ownKings & Bit(from)) != 0};
                capture(m, from, best);
            }
        }
        return;
    }
    for (const int step : side.forward) {
        for (uint64_t t = Shift(side.ownMen, step) & side.empty; t != 0; t &= t - 1) {
            const int to = std::countr_zero(t);
            // The shift moved all men together, so the origin is recovered by undoing the step: a
            // man arriving on bit 17 with step +5 came from bit 12.
            plain(to - step, to, (side.farRow & Bit(to)) != 0);
        }
    }
    for (uint64_t k = side.ownKings; k != 0; k &= k - 1) {
        const int from = std::countr_zero(k);
        for (const int step : STEPS) {
            for (int s = from + step; OnBits(s) && (side.empty & Bit(s)) != 0; s += step) {
                plain(from, s, false);
            }
        }
    }
}

}  // namespace

// Gives none for a turn other than 1 or 2, a light square whose player is not -1, or a dark square
// holding anything but 0, 1 or 2. The king flag of an empty square is ignored.
std::optional<BitBoard> ToBitBoard(const Position& position) {
    if (position.turno != 1 && position.turno != 2) {
        return std::nullopt;
    }
    BitBoard board;
    board.turno = position.turno;
    for (int32_t p = 0; p < SQUARES; ++p) {
        const Cell& cell = At(position.tabletop, p);
        if (!IsDarkSquare(p)) {
            if (cell.player != -1) {
                return std::nullopt;
            }
            continue;
        }
        if (cell.player == 0) {
            continue;
        }
        if (cell.player != 1 && cell.player != 2) {
            return std::nullopt;
        }
        const uint64_t bit = Bit(BitOfSquare(p));
        board.pieces[cell.player - 1] |= bit;
        if (cell.king) {
            board.kings |= bit;
        }
    }
    return board;
}

// Replaces the contents of out. Routes that take the same pieces and end on the same square are
// not merged, so equal entries can occur.
void GenerateBitMoves(const BitBoard& board, std::vector<BitMove>& out) {
    out.clear();
    VisitMoves(
        board,
        [&](const Mover& m, int from, int count) {
            int landed[MAX_STEPS];
            auto emit = [&](int to, uint64_t taken, bool crowns) {
                out.push_back(BitMove{taken, static_cast<int8_t>(from), static_cast<int8_t>(to), crowns});
            };
            WalkCaptures(m, from, count, 0, false, landed, 0, emit);
        },
        [&](int from, int to, bool crowns) {
            out.push_back(BitMove{0, static_cast<int8_t>(from), static_cast<int8_t>(to), crowns});
        });
}

uint64_t CountBitMoves(const BitBoard& board) {
    const Side side = SideToMove(board);
    // Without captures no move list is needed: each set bit after a shift is one man's move, so
    // popcount adds them up directly.
    if (!AnyCapture(side)) {
        uint64_t count = 0;
        for (const int step : side.forward) {
            count += static_cast<uint64_t>(std::popcount(Shift(side.ownMen, step) & side.empty));
        }
        for (uint64_t k = side.ownKings; k != 0; k &= k - 1) {
            const int from = std::countr_zero(k);
            for (const int step : STEPS) {
                for (int s = from + step; OnBits(s) && (side.empty & Bit(s)) != 0; s += step) {
                    ++count;
                }
            }
        }
        return count;
    }
    uint64_t count = 0;
    VisitMoves(
        board,
        [&](const Mover& m, int from, int best) {
            int landed[MAX_STEPS];
            auto emit = [&](int, uint64_t, bool) { ++count; };
            WalkCaptures(m, from, best, 0, false, landed, 0, emit);
        },
        [&](int, int, bool) { ++count; });
    return count;
}

// Expects a move generated for this same board; legality is not checked here. The input board is
// left unchanged.
BitBoard ApplyBitMove(const BitBoard& board, const BitMove& move) {
    BitBoard next = board;
    const int me = board.turno == 1 ? 0 : 1;
    const uint64_t from = Bit(move.from);
    const uint64_t to = Bit(move.to);
    // Read before the origin bit is cleared from kings below, or a moving king would lose its
    // rank.
    const bool king = (board.kings & from) != 0 || move.crowns;
    next.pieces[me] = (next.pieces[me] & ~from) | to;
    next.pieces[1 - me] &= ~move.captured;
    // Captured squares are cleared from kings too, so that no king bit remains on a square without
    // a piece.
    next.kings &= ~(from | move.captured);
    if (king) {
        next.kings |= to;
    }
    next.turno = board.turno == 1 ? 2 : 1;
    return next;
}

}  // namespace sobremesa::checkers

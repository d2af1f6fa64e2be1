#include "reference_rules.hpp"

#include <algorithm>
#include <set>
#include <tuple>

namespace reference {

namespace {

constexpr int SIZE = 10;

bool Inside(int r, int c) { return r >= 0 && r < SIZE && c >= 0 && c < SIZE; }
int Number(int r, int c) { return r * SIZE + c; }

struct Sequence {
    std::vector<int> landings;
    std::vector<int> captured;
};

// Every capture sequence of the piece standing (for the rules) on `start`,
// followed until no further jump exists. The moving piece is left on its
// starting square in `board` and the captured pieces stay too: both block.
void FindSequences(const Board& board, const Piece& mover, int r, int c, std::set<int>& taken, Sequence& current,
                   std::vector<Sequence>& found) {
    bool jumped = false;
    const int steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& step : steps) {
        const int dr = step[0];
        const int dc = step[1];
        // Find the first occupied square along the diagonal (the very next one for a man).
        int pr = r + dr;
        int pc = c + dc;
        if (mover.king) {
            while (Inside(pr, pc) && board.count({pr, pc}) == 0) {
                pr += dr;
                pc += dc;
            }
        }
        if (!Inside(pr, pc)) {
            continue;
        }
        const auto it = board.find({pr, pc});
        if (it == board.end() || it->second.player == mover.player || taken.count(Number(pr, pc)) != 0) {
            continue;
        }
        // Landing squares: the empty squares right behind it (only the first for a man).
        for (int lr = pr + dr, lc = pc + dc; Inside(lr, lc) && board.count({lr, lc}) == 0; lr += dr, lc += dc) {
            jumped = true;
            taken.insert(Number(pr, pc));
            current.landings.push_back(Number(lr, lc));
            current.captured.push_back(Number(pr, pc));
            FindSequences(board, mover, lr, lc, taken, current, found);
            current.landings.pop_back();
            current.captured.pop_back();
            taken.erase(Number(pr, pc));
            if (!mover.king) {
                break;
            }
        }
    }
    if (!jumped && !current.landings.empty()) {
        found.push_back(current);
    }
}

// Whether `path` survives the rule that a further step avoids a square already
// landed on, unless every possible next landing square (among the sequences of
// full length that share the steps so far) is such a square.
bool AvoidsRevisits(const Sequence& path, const std::vector<Sequence>& longest) {
    for (std::size_t k = 1; k < path.landings.size(); ++k) {
        const std::vector<int> before(path.landings.begin(), path.landings.begin() + static_cast<long>(k));
        if (std::find(before.begin(), before.end(), path.landings[k]) == before.end()) {
            continue;
        }
        for (const Sequence& other : longest) {
            if (std::equal(before.begin(), before.end(), other.landings.begin()) &&
                std::find(before.begin(), before.end(), other.landings[k]) == before.end()) {
                return false;  // an unvisited landing square was open at this step
            }
        }
    }
    return true;
}

}  // namespace

bool operator<(const Move& a, const Move& b) {
    return std::tie(a.origin, a.landings, a.captured) < std::tie(b.origin, b.landings, b.captured);
}

bool operator==(const Move& a, const Move& b) {
    return a.origin == b.origin && a.landings == b.landings && a.captured == b.captured;
}

Board FromTabletop(const sobremesa::checkers::Tabletop& tabletop) {
    Board board;
    for (int r = 0; r < SIZE; ++r) {
        for (int c = 0; c < SIZE; ++c) {
            const sobremesa::checkers::Cell& cell = tabletop[r][c];
            if ((r + c) % 2 == 0 && (cell.player == 1 || cell.player == 2)) {
                board[{r, c}] = Piece{cell.player, cell.king};
            }
        }
    }
    return board;
}

std::vector<Move> LegalMoves(const Board& board, int player) {
    // Captures first: every whole sequence of every piece.
    std::vector<std::pair<int, std::vector<Sequence>>> perPiece;
    std::size_t longest = 0;
    for (const auto& [square, piece] : board) {
        if (piece.player != player) {
            continue;
        }
        std::set<int> taken;
        Sequence current;
        std::vector<Sequence> found;
        FindSequences(board, piece, square.first, square.second, taken, current, found);
        for (const Sequence& s : found) {
            longest = std::max(longest, s.captured.size());
        }
        perPiece.emplace_back(Number(square.first, square.second), found);
    }
    std::vector<Move> moves;
    if (longest > 0) {
        for (const auto& [origin, found] : perPiece) {
            std::vector<Sequence> full;
            for (const Sequence& s : found) {
                if (s.captured.size() == longest) {
                    full.push_back(s);
                }
            }
            for (const Sequence& s : full) {
                if (AvoidsRevisits(s, full)) {
                    moves.push_back(Move{origin, s.landings, s.captured});
                }
            }
        }
        return moves;
    }
    // No capture: men one square forward, kings any distance along a free diagonal.
    for (const auto& [square, piece] : board) {
        if (piece.player != player) {
            continue;
        }
        const auto [r, c] = square;
        const int forward = player == 1 ? 1 : -1;
        for (const int dr : {-1, 1}) {
            for (const int dc : {-1, 1}) {
                if (!piece.king && dr != forward) {
                    continue;
                }
                for (int tr = r + dr, tc = c + dc; Inside(tr, tc) && board.count({tr, tc}) == 0;
                     tr += dr, tc += dc) {
                    moves.push_back(Move{Number(r, c), {Number(tr, tc)}, {}});
                    if (!piece.king) {
                        break;
                    }
                }
            }
        }
    }
    return moves;
}

std::vector<std::vector<int>> LongestSequences(const Board& board, int square) {
    const Piece& piece = board.at({square / SIZE, square % SIZE});
    std::set<int> taken;
    Sequence current;
    std::vector<Sequence> found;
    FindSequences(board, piece, square / SIZE, square % SIZE, taken, current, found);
    std::size_t longest = 0;
    for (const Sequence& s : found) {
        longest = std::max(longest, s.landings.size());
    }
    std::vector<std::vector<int>> result;
    for (const Sequence& s : found) {
        if (s.landings.size() == longest) {
            result.push_back(s.landings);
        }
    }
    return result;
}

Board Apply(const Board& board, const Move& move) {
    Board next = board;
    const std::pair<int, int> from{move.origin / SIZE, move.origin % SIZE};
    Piece piece = next.at(from);
    next.erase(from);
    for (const int landing : move.landings) {
        const int row = landing / SIZE;
        if ((piece.player == 1 && row == SIZE - 1) || (piece.player == 2 && row == 0)) {
            piece.king = true;
        }
    }
    for (const int captured : move.captured) {
        next.erase({captured / SIZE, captured % SIZE});
    }
    next[{move.landings.back() / SIZE, move.landings.back() % SIZE}] = piece;
    return next;
}

uint64_t Perft(const Board& board, int player, int depth) {
    if (depth == 0) {
        return 1;
    }
    uint64_t total = 0;
    for (const Move& move : LegalMoves(board, player)) {
        total += Perft(Apply(board, move), player == 1 ? 2 : 1, depth - 1);
    }
    return total;
}

}  // namespace reference

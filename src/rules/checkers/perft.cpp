/*
 * Counts the move sequences of a given length from a position, and holds the command that prints
 * those counts. Perft converts the position to a bit board and recurses there; when the conversion
 * yields nothing, it recurses on the grid instead, and both ways must give the same number. Both
 * recursions stop at depth 1 by counting moves without playing them, so they need a depth of at
 * least 1, and their public callers deal with lower values first. A side without moves adds 0.
 */
#include "rules/checkers/perft.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "rules/checkers/bit_board.hpp"
#include "rules/checkers/capture_walk.hpp"
#include "rules/checkers/notation.hpp"

namespace sobremesa::checkers {

// Counts without building a list of complete moves. ForEachMovablePiece hands over a piece with
// its first destinations: without a capture each destination is one complete move, with one
// WalkSteps follows each first landing and `leaf` adds up the sequences. The result must equal the
// size of GetCompleteMoves, since PerftOnGrid uses it in place of that list at the last ply.
uint64_t CountCompleteMoves(int32_t player, const Tabletop& tabletop) {
    uint64_t count = 0;
    if (player != 1 && player != 2) {
        return count;
    }
    detail::ForEachMovablePiece(
        player, tabletop, [&](int32_t p, const Cell& selected, int32_t eatensCount, const SquareList& first) {
            if (eatensCount <= 0) {
                count += first.size();
                return;
            }
            // Shared by the walks from this piece and not cleared between them, so each walk has
            // to hand them back as it got them.
            SquareList eateds;
            MovePath movesDone;
            auto leaf = [&](const MovePath&, const SquareList&) { ++count; };
            for (const int32_t to : first) {
                detail::WalkSteps(tabletop, selected, eateds, movesDone, p, to, eatensCount, leaf);
            }
        });
    return count;
}

namespace {

uint64_t PerftOnGrid(const Tabletop& tabletop, int32_t player, int depth) {
    if (depth == 1) {
        return CountCompleteMoves(player, tabletop);
    }
    uint64_t total = 0;
    for (const CompleteMove& move : GetCompleteMoves(player, tabletop)) {
        Tabletop next = tabletop;
        ApplyMove(next, move);
        total += PerftOnGrid(next, Opponent(player), depth - 1);
    }
    return total;
}

// Keeps one move list per remaining depth, so a list's memory is reused from one sibling to the
// next. A call iterates plies[depth] while the calls below it fill only lower entries. `plies`
// must be sized before Count starts and not resized during it, or the reference `moves` would
// dangle.
struct BitPerft {
    std::vector<std::vector<BitMove>> plies;

    uint64_t Count(const BitBoard& board, int depth) {
        if (depth == 1) {
            return CountBitMoves(board);
        }
        std::vector<BitMove>& moves = plies[static_cast<std::size_t>(depth)];
        GenerateBitMoves(board, moves);
        uint64_t total = 0;
        for (const BitMove& move : moves) {
            total += Count(ApplyBitMove(board, move), depth - 1);
        }
        return total;
    }
};

}  // namespace

uint64_t PerftByCompleteMoves(const Position& position, int depth) {
    if (depth <= 0) {
        return 1;
    }
    return PerftOnGrid(position.tabletop, position.turno, depth);
}

uint64_t Perft(const Position& position, int depth) {
    if (depth <= 0) {
        return 1;
    }
    const std::optional<BitBoard> board = ToBitBoard(position);
    if (!board) {
        return PerftOnGrid(position.tabletop, position.turno, depth);
    }
    BitPerft perft;
    // Indexed by depth directly, hence the extra entry; 0 and 1 stay empty, as Count returns
    // before it uses a list at depth 1.
    perft.plies.resize(static_cast<std::size_t>(depth) + 1);
    return perft.Count(*board, depth);
}

// The counts add up to Perft(position, depth) for a depth of 1 or more. At depth 1 each of them is
// 1, because Perft returns 1 for depth 0.
std::vector<std::pair<CompleteMove, uint64_t>> PerftDivide(const Position& position, int depth) {
    std::vector<std::pair<CompleteMove, uint64_t>> result;
    if (depth < 1) {
        return result;
    }
    for (const CompleteMove& move : GetCompleteMoves(position.turno, position.tabletop)) {
        Position next = position;
        ApplyMove(next.tabletop, move);
        next.turno = Opponent(position.turno);
        result.emplace_back(move, Perft(next, depth - 1));
    }
    return result;
}

namespace {

constexpr std::string_view USAGE =
    "usage: perft [--fen POSITION] [--divide] DEPTH\n"
    "  Counts the sequences of complete moves of DEPTH moves (1 to 20) from the\n"
    "  position (default: the opening, White = player 1 to move) and prints, for\n"
    "  every depth from 1 to DEPTH, 'perft <depth> <count> <seconds> <nodes per second>'.\n"
    "  --fen POSITION  start from POSITION, e.g. \"W:W31-50:B1-20\" (kings as K46)\n"
    "  --divide        then print the count under each first move: '<move> <count>'\n"
    "  --help          print this text\n";

int UsageError(std::ostream& err, const std::string& message) {
    err << "perft: " << message << "\n" << USAGE;
    return 2;
}

bool ParseDepth(std::string_view text, int& depth) {
    // Three digits at most keep the value to 999, so it cannot overflow. Leading zeros pass: "007"
    // is 7.
    if (text.empty() || text.size() > 3) {
        return false;
    }
    int value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        value = value * 10 + (ch - '0');
    }
    if (value < 1 || value > PERFT_MAX_DEPTH) {
        return false;
    }
    depth = value;
    return true;
}

}  // namespace

// Returns 0 on success or after --help, 1 when the output could not be written and 2 for bad
// arguments or a bad position. Arguments are handled in order, so an error that comes before
// --help wins.
int PerftCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::optional<std::string_view> fen;
    std::optional<std::string_view> depthText;
    bool divide = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << USAGE;
            return 0;
        }
        if (arg == "--divide") {
            divide = true;
        } else if (arg == "--fen" || arg.starts_with("--fen=")) {
            if (fen) {
                return UsageError(err, "--fen is given more than once");
            }
            if (arg == "--fen") {
                if (i + 1 >= args.size()) {
                    return UsageError(err, "--fen needs a position, e.g. --fen \"W:W31-50:B1-20\"");
                }
                fen = args[++i];
            } else {
                fen = arg.substr(6);
            }
        } else if (arg.starts_with("-") && !(arg.size() > 1 && arg[1] >= '0' && arg[1] <= '9')) {
            // A '-' with a digit after it is not caught here but goes on as a depth, so "-3" gets
            // the message about whole numbers.
            return UsageError(err, "unknown option '" + std::string(arg) + "'");
        } else {
            if (depthText) {
                return UsageError(err, "only one depth may be given (got '" + std::string(*depthText) + "' and '" +
                                           std::string(arg) + "')");
            }
            depthText = arg;
        }
    }
    if (!depthText) {
        return UsageError(err, "the depth is missing");
    }
    int depth = 0;
    if (!ParseDepth(*depthText, depth)) {
        return UsageError(err, "the depth must be a whole number from 1 to " + std::to_string(PERFT_MAX_DEPTH) +
                                   ", not '" + std::string(*depthText) + "'");
    }
    Position position = OpeningPosition();
    if (fen) {
        const ReadResult<Position> read = ReadPosition(*fen);
        if (!read) {
            err << "perft: " << read.error() << "\n";
            return 2;
        }
        position = read.value();
    }
    for (int d = 1; d <= depth; ++d) {
        const auto start = std::chrono::steady_clock::now();
        const uint64_t count = Perft(position, d);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The lower bound keeps a run too short for the clock from dividing by zero.
        const double rate = static_cast<double>(count) / std::max(seconds, 1e-9);
        char line[128];
        std::snprintf(line, sizeof line, "perft %d %llu %.4f %.0f\n", d, static_cast<unsigned long long>(count),
                      seconds, rate);
        out << line;
    }
    if (divide) {
        const CompleteMoveList legal = GetCompleteMoves(position.turno, position.tabletop);
        for (const auto& [move, count] : PerftDivide(position, depth)) {
            out << WriteMove(move, legal) << ' ' << count << '\n';
        }
    }
    // Buffered output may fail only when it is flushed, so the stream is tested after that.
    out.flush();
    if (!out) {
        err << "perft: could not write the results\n";
        return 1;
    }
    return 0;
}

}  // namespace sobremesa::checkers

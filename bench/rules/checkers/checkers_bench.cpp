// Move generation and perft throughput of the checkers rules.
//
//   bench_rules_checkers --benchmark_filter=Perft
//
// MoveGeneration: GetFichasToMove plus Moves for every movable piece, the way
// the computer players list their candidates, on three kinds of position.
// CompleteMoves: every whole move, captures followed step by step.
// Perft: counting move sequences from the opening on the compact form (the
// figure that the perft tool prints), and on grids for comparison.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "rules/checkers/bit_board.hpp"
#include "rules/checkers/complete_move.hpp"
#include "rules/checkers/move_generation.hpp"
#include "rules/checkers/notation.hpp"
#include "rules/checkers/perft.hpp"

namespace {

using namespace sobremesa::checkers;

constexpr std::string_view OPENING = "W:W31-50:B1-20";
// 34 pieces after a dozen moves a side, no capture on the board.
constexpr std::string_view MIDDLE_GAME =
    "W:W23,27,28,30,32,35,36,37,38,43,44,45,46,47,48,49,50:B1,2,3,5,6,7,8,9,10,11,12,14,16,18,19,20,26";
// Three kings and a man a side, no capture on the board.
constexpr std::string_view KING_ENDGAME = "W:WK12,K27,K30,39:BK10,K41,K47,48";

// A text that ReadPosition refuses gives the opening position, so the benchmark still runs but its
// figures are then those of the opening. Keep this in mind when editing the position texts above.
Position Load(std::string_view fen) {
    const ReadResult<Position> read = ReadPosition(fen);
    if (!read) {
        return OpeningPosition();
    }
    return read.value();
}

// Lists the candidates of players 1 and 2 in turn, whichever side the text puts on move, so one
// iteration does the work of two turns.
void MoveGeneration(benchmark::State& state, std::string_view fen) {
    const Position position = Load(fen);
    int64_t destinations = 0;
    for (auto _ : state) {
        for (const int32_t player : {1, 2}) {
            const SquareList fichas = GetFichasToMove(player, position.tabletop);
            for (const int32_t p : fichas) {
                // A fresh list for each piece, so that whatever Moves leaves in it cannot reach
                // the call for the next piece.
                SquareList addeds;
                // A square index splits into row and column by the board width: on a board ten
                // wide, 37 is row 3, column 7.
                const SquareList moves = Moves(At(position.tabletop, p), p / TAM, p % TAM, addeds, false,
                                               position.tabletop, 0, 0);
                destinations += static_cast<int64_t>(moves.size());
                benchmark::DoNotOptimize(moves.data());
            }
        }
    }
    // Each iteration lists both sides' candidates.
    state.SetItemsProcessed(state.iterations() * 2);
    // The sum runs over all iterations and both sides, so it is divided by both to give the
    // average for one side. If each side had 9 destinations, an iteration would add 18 and the
    // counter would show 9.
    state.counters["destinations"] =
        benchmark::Counter(static_cast<double>(destinations) / static_cast<double>(state.iterations() * 2));
}

// Lists the whole moves of the side to move only, so an item here is one complete list for one
// player.
void CompleteMoves(benchmark::State& state, std::string_view fen) {
    const Position position = Load(fen);
    for (auto _ : state) {
        const CompleteMoveList moves = GetCompleteMoves(position.turno, position.tabletop);
        benchmark::DoNotOptimize(moves.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void CompactMoves(benchmark::State& state, std::string_view fen) {
    // The conversion is done once, before timing starts. Its result is dereferenced at once, so
    // `fen` must describe a position that ToBitBoard can convert.
    const BitBoard board = *ToBitBoard(Load(fen));
    // Kept across iterations, so that the storage it has grown can serve again and allocation need
    // not weigh on every round.
    std::vector<BitMove> moves;
    for (auto _ : state) {
        GenerateBitMoves(board, moves);
        benchmark::DoNotOptimize(moves.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The three functions run on the same three positions, so their times can be compared case by
// case. Their item rates cannot be compared directly: MoveGeneration counts two items per
// iteration, the other two count one.
BENCHMARK_CAPTURE(MoveGeneration, Opening, OPENING);
BENCHMARK_CAPTURE(MoveGeneration, MiddleGame, MIDDLE_GAME);
BENCHMARK_CAPTURE(MoveGeneration, KingEndgame, KING_ENDGAME);
BENCHMARK_CAPTURE(CompleteMoves, Opening, OPENING);
BENCHMARK_CAPTURE(CompleteMoves, MiddleGame, MIDDLE_GAME);
BENCHMARK_CAPTURE(CompleteMoves, KingEndgame, KING_ENDGAME);
BENCHMARK_CAPTURE(CompactMoves, Opening, OPENING);
BENCHMARK_CAPTURE(CompactMoves, MiddleGame, MIDDLE_GAME);
BENCHMARK_CAPTURE(CompactMoves, KingEndgame, KING_ENDGAME);

void PerftOpening(benchmark::State& state) {
    const Position position = OpeningPosition();
    const int depth = static_cast<int>(state.range(0));
    uint64_t nodes = 0;
    for (auto _ : state) {
        // Each iteration counts the same tree from the start, so after the loop `nodes` holds the
        // size of one tree, not a running total.
        nodes = Perft(position, depth);
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes));
    // The rate needs the nodes of all iterations, and kIsRate divides them by the measured time. A
    // tree of 1,000 nodes counted 50 times in 2 seconds gives 25,000 per second.
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
// DenseRange includes both ends, so this runs depths 5, 6, 7 and 8.
BENCHMARK(PerftOpening)->DenseRange(5, 8)->Unit(benchmark::kMillisecond);

void PerftOpeningOnGrids(benchmark::State& state) {
    const Position position = OpeningPosition();
    const int depth = static_cast<int>(state.range(0));
    uint64_t nodes = 0;
    for (auto _ : state) {
        nodes = PerftByCompleteMoves(position, depth);
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
// Both depths are also run by PerftOpening, which gives each grid figure a compact one for the
// same tree.
BENCHMARK(PerftOpeningOnGrids)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond);

void PerftKingEndgame(benchmark::State& state) {
    // This start comes from a text, unlike that of the other two perft runs, so the node counter
    // belongs to the endgame only while the text can be read.
    const Position position = Load(KING_ENDGAME);
    const int depth = static_cast<int>(state.range(0));
    uint64_t nodes = 0;
    for (auto _ : state) {
        nodes = Perft(position, depth);
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes));
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(PerftKingEndgame)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

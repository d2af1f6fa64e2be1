// Speed of the Connect Four search: random moves per second in the playout
// loop, and the time of one whole computer turn on one core (seven
// candidates at a budget of 40,000; the target is under 15 ms in a release
// build).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "connect4/ai_player.hpp"
#include "connect4/board.hpp"
#include "connect4/min_max.hpp"
#include "connect4/perft.hpp"
#include "connect4/random.hpp"

namespace {

using sobremesa::connect4::AIPlayer;
using sobremesa::connect4::Board;
using sobremesa::connect4::MinMax;
using sobremesa::connect4::Random;

Board Position(const std::vector<std::int32_t>& moves) {
    Board board(7, 6);
    for (const std::int32_t col : moves) {
        board.MakeMove(col);
    }
    return board;
}

// An opening position and a middle-game one (fourteen pieces, undecided,
// red to move without an immediate win, so every candidate is played out).
const std::vector<std::int32_t> OPENING{3};
const std::vector<std::int32_t> MIDDLE{4, 2, 5, 4, 6, 4, 5, 5, 1, 3, 5, 0, 3, 1};

void PlayoutMoves(benchmark::State& state, const std::vector<std::int32_t>& moves) {
    const Board board = Position(moves);
    const auto budget = static_cast<std::int32_t>(state.range(0));
    MinMax alg(budget);
    Random random(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(alg.FindDeepValue(board, moves.back(), random));
    }
    state.SetItemsProcessed(state.iterations() * budget);
    state.SetLabel("items = random moves");
}

void ComputerTurn(benchmark::State& state, const std::vector<std::int32_t>& moves) {
    Board board = Position(moves);
    if (board.CheckWinState().has_value()) {
        state.SkipWithError("the benchmark position is already decided");
        return;
    }
    AIPlayer ai(static_cast<std::int32_t>(state.range(0)));
    Random random(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ai.TakeTurn(board, random));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(board.GetPossibleMoves().size()) *
                            state.range(0));
}

void BM_PlayoutMovesOpening(benchmark::State& state) { PlayoutMoves(state, OPENING); }
void BM_PlayoutMovesMiddle(benchmark::State& state) { PlayoutMoves(state, MIDDLE); }
void BM_ComputerTurnEmptyBoard(benchmark::State& state) { ComputerTurn(state, {}); }
void BM_ComputerTurnMiddle(benchmark::State& state) { ComputerTurn(state, MIDDLE); }

void BM_WinTest(benchmark::State& state) {
    // A spread of bitboards from random positions.
    std::vector<Board> boards;
    Random random(3);
    for (std::int32_t i = 0; i < 256; ++i) {
        Board board(7, 6);
        const std::int32_t plies = random.Range(4, 30);
        for (std::int32_t ply = 0; ply < plies && !board.CheckWinState().has_value(); ++ply) {
            const std::vector<std::int32_t> legal = board.GetPossibleMoves();
            board.MakeMove(legal[static_cast<std::size_t>(random.Range(0, static_cast<std::int32_t>(legal.size())))]);
        }
        boards.push_back(board);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(boards[i++ & 255].CheckWinState());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Perft(benchmark::State& state) {
    for (auto _ : state) {
        Board board(7, 6);
        benchmark::DoNotOptimize(sobremesa::connect4::Perft(board, static_cast<std::int32_t>(state.range(0))));
    }
}

}  // namespace

BENCHMARK(BM_PlayoutMovesOpening)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayoutMovesMiddle)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputerTurnEmptyBoard)->Arg(30000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputerTurnMiddle)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WinTest);
BENCHMARK(BM_Perft)->Arg(7)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

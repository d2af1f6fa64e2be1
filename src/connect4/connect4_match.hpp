#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "connect4/ai_player.hpp"
#include "connect4/board.hpp"
#include "connect4/random.hpp"
#include "connect4/search_workers.hpp"

namespace sobremesa::connect4 {

// What the match logic needs of the board presentation while the computer
// thinks: highlighting a column.
class IConnect4Presenter {
public:
    virtual ~IConnect4Presenter() = default;
    virtual void ActiveColum(std::int32_t index) = 0;
};

// The state of one computer search, shared by the match and the worker
// thread that runs it. The worker searches its own snapshot of the board, so
// the match may read or replace its live board at any time, and writes its
// column only into this slot: once the match has let go of the slot (a new
// match, or the result taken), a late result reaches nobody.
class SearchSlot {
public:
    SearchSlot(const Board& snapshot, const AIPlayer& player, std::uint64_t seed);

    // The body of the worker thread: searches, then publishes the column.
    void TakeIAPos();

    // The column found, -1 while the search runs (or when it found none).
    std::int32_t GetAIPos() const { return AIPos.load(std::memory_order_acquire); }
    bool Finished() const { return finished.load(std::memory_order_acquire); }

private:
    Board board;
    AIPlayer ai;
    Random random;
    std::atomic<std::int32_t> AIPos{-1};
    std::atomic<bool> finished{false};
};

class Connect4Match;

// One computer turn as a routine stepped by its owner: DoTurno starts the
// search and returns this; Step runs one pass of the routine. Call Step once
// at once (that pass does not count frame time) and then once per frame with
// that frame's duration. While the search runs, the highlighted column
// wanders every 2 seconds (left with probability 0.4, right 0.4, stays 0.2,
// wrapping round); the routine ends as soon as a result is waiting, which
// then stays in the match's AIPos for the caller. It also ends if the search
// finds no column at all, so that it cannot wait for ever. The match and the
// presenter must outlive the routine; after the match is restarted the
// routine no longer sees a result and should be dropped by its owner.
class DoTurnoRoutine {
public:
    DoTurnoRoutine(Connect4Match& match, IConnect4Presenter& presenter, std::int32_t startPos, std::int32_t columns);

    // One pass; true once the routine has ended (also on later calls).
    bool Step(float frameTime);

    bool Ended() const { return ended; }
    // The column the indicator stands on.
    std::int32_t GetPos() const { return pos; }

private:
    Connect4Match* logic;
    IConnect4Presenter* gr;
    std::int32_t pos;
    std::int32_t max;
    float counter = 2.0f;
    float timer = 0.0f;
    bool firstRun = true;
    bool ended = false;
};

// The rules side of one Connect Four match: the live board, the computer
// player with the strength drawn for the match, and the computer's search
// on a worker thread. Players are numbered 0 (RED, the near seat) and 1
// (BLACK, the computer or a second person).
//
// Everything here is called from one thread (the frame loop); only the search
// runs elsewhere. Destroying the match never waits for a running search.
class Connect4Match {
public:
    // source is used on the calling thread only (strength, indicator wander
    // and the seed of each search's own generator); it must outlive the match.
    explicit Connect4Match(IRandomSource& source, SearchWorkers& pool = SearchWorkers::Shared());

    Connect4Match(const Connect4Match&) = delete;
    Connect4Match& operator=(const Connect4Match&) = delete;

    std::int32_t cols = 7;
    std::int32_t rows = 6;
    std::int32_t strMin = 30000;
    std::int32_t strRand = 20000;
    std::int32_t strMAX = 40000;
    Board board{7, 6};
    AIPlayer ai;

    // A new match: a fresh board with RED to move, or BLACK when p1start is
    // false; a strength drawn in [strMin, strMAX). A search still running, or
    // a result not yet taken, is abandoned.
    void Init(bool p1start);

    // Drops a piece of the side to move into column pos; false, with nothing
    // changed, when the column is not legal.
    bool SetFicha(std::int32_t pos);

    // Records the result on the board; true for a win or a draw.
    bool CheckWin() { return board.CheckForWinner(); }

    // True when the recorded result is a draw.
    bool IsTie() const { return board.Winner == WinState::TIE; }

    // Starts one computer search for the side to move and returns the
    // routine that waits for it (see DoTurnoRoutine).
    DoTurnoRoutine DoTurno(IConnect4Presenter& gr, std::int32_t pos, std::int32_t max);

    // Starts one computer search for the side to move on a worker thread;
    // a search already running is abandoned.
    void StartSearch();

    // The column of the current search: -1 while it runs or when none is
    // waiting; read with acquire semantics.
    std::int32_t GetAIPos() const;
    // The result has been taken: AIPos reads -1 until the next search ends.
    void ClearAIPos();
    // The current search has ended without a column (no legal column).
    bool SearchEndedWithoutColumn() const;
    bool IsSearching() const;

    // The cells (row * cols + column, rows from the bottom) of every four in
    // a row on the board, of both colours, in ascending order.
    std::vector<std::int32_t> GetFichasWin() const;

    IRandomSource& GetRandom() { return random; }

private:
    IRandomSource& random;
    SearchWorkers& workers;
    std::shared_ptr<SearchSlot> search;
};

}  // namespace sobremesa::connect4

/*
 * Runs a match on the live board and hands the computer's thinking to a worker. Starting a turn
 * copies the board and player into a shared slot; the worker publishes its column there, while a
 * routine stepped once per frame polls the match and moves the highlight. The column is not played
 * here: it stays in the slot until the match lets go of it.
 */
#include "connect4/connect4_match.hpp"

#include <limits>
#include <utility>

namespace sobremesa::connect4 {

SearchSlot::SearchSlot(const Board& snapshot, const AIPlayer& player, std::uint64_t seed)
    : board(snapshot), ai(player), random(seed) {}

void SearchSlot::TakeIAPos() {
    const std::int32_t column = ai.TakeTurn(board, random);
    // The column goes out before the flag, so a reader that sees finished also sees the column;
    // the other order could pass a good result off as a search without one.
    AIPos.store(column, std::memory_order_release);
    finished.store(true, std::memory_order_release);
}

DoTurnoRoutine::DoTurnoRoutine(Connect4Match& match, IConnect4Presenter& presenter, std::int32_t startPos,
                               std::int32_t columns)
    : logic(&match), gr(&presenter), pos(startPos), max(columns) {}

bool DoTurnoRoutine::Step(float frameTime) {
    if (ended) {
        return true;
    }
    if (firstRun) {
        firstRun = false;
    } else {
        timer += frameTime;
    }
    if (logic->GetAIPos() != -1 || logic->SearchEndedWithoutColumn()) {
        ended = true;
        return true;
    }
    if (timer >= counter) {
        const float v = logic->GetRandom().Value();
        // Once wrapped, max - 1 is one step left: with 7 columns, 0 + 6 gives 6 and 3 + 6 gives 2.
        const std::int32_t step = v < 0.4f ? max - 1 : (v >= 0.6f ? 1 : 0);
        if (max > 0) {
            pos = ((pos + step) % max + max) % max;
        }
        gr->ActiveColum(pos);
        timer = 0.0f;
    }
    return false;
}

Connect4Match::Connect4Match(IRandomSource& source, SearchWorkers& pool) : random(source), workers(pool) {}

void Connect4Match::Init(bool p1start) {
    search.reset();
    board = Board(cols, rows);
    if (!p1start) {
        board.NextPlayer();
    }
    const std::int32_t strength = random.Range(strMin, strMAX);
    strRand = strength;
    ai = AIPlayer(strength);
}

bool Connect4Match::SetFicha(std::int32_t pos) {
    if (!board.CheckMove(pos)) {
        return false;
    }
    board.MakeMove(pos);
    return true;
}

DoTurnoRoutine Connect4Match::DoTurno(IConnect4Presenter& gr, std::int32_t pos, std::int32_t max) {
    StartSearch();
    return DoTurnoRoutine(*this, gr, pos, max);
}

void Connect4Match::StartSearch() {
    // The worker's generator is its own, seeded from this thread's source.
    constexpr std::int32_t TOP = std::numeric_limits<std::int32_t>::max();
    const auto high = static_cast<std::uint64_t>(random.Range(0, TOP));
    const auto low = static_cast<std::uint64_t>(random.Range(0, TOP));
    // Each draw fills at most 31 bits, so the shifted half and the low half do not overlap.
    auto slot = std::make_shared<SearchSlot>(board, ai, (high << 31) ^ low);
    search = slot;
    // The job holds its own reference, so the slot outlives a reset of search while the worker
    // still writes to it.
    workers.Launch([slot = std::move(slot)] { slot->TakeIAPos(); });
}

std::int32_t Connect4Match::GetAIPos() const { return search ? search->GetAIPos() : -1; }

void Connect4Match::ClearAIPos() { search.reset(); }

bool Connect4Match::SearchEndedWithoutColumn() const {
    return search && search->Finished() && search->GetAIPos() == -1;
}

bool Connect4Match::IsSearching() const { return search && !search->Finished(); }

std::vector<std::int32_t> Connect4Match::GetFichasWin() const {
    std::vector<std::int32_t> list;
    if (cols <= 0 || rows <= 0) {
        return list;
    }
    for (std::int32_t i = 0; i < cols * rows; ++i) {
        // With 7 columns, cell 15 is row 2, column 1.
        if (board.GetAdyacentes(i / cols, i % cols) > 3) {
            list.push_back(i);
        }
    }
    return list;
}

}  // namespace sobremesa::connect4

#pragma once
// Small boards and a headless table for the computer-player tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "ai/checkers/checkers_logic.hpp"
#include "ai/checkers/iai.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "rules/checkers/cell.hpp"

namespace sobremesa::checkers::testing {

// A piece by square number (row * 10 + column).
struct Piece {
  std::int32_t square;
  std::int32_t player;
  bool king = false;
};

inline Tabletop Grid(std::initializer_list<Piece> pieces) {
  Tabletop grid = EmptyTabletop();
  for (const Piece& p : pieces) {
    Cell& cell = At(grid, p.square);
    cell.player = p.player;
    cell.king = p.king;
  }
  return grid;
}

inline engine::HeadlessOptions Seeded(std::uint64_t seed) {
  engine::HeadlessOptions options;
  options.seed = seed;
  return options;
}

// A headless context with a board object.
class Table {
 public:
  explicit Table(std::uint64_t seed = 1) : run(Seeded(seed)) {
    logic = &run.GetWorld().Create("board").Add<CheckersLogic>();
  }

  // Runs one request of `player` (begun on itself) to its end; the number of
  // frames it took, or -1 when it did not end within `maxFrames` or more than
  // `maxRoutines` routines were alive at once.
  int Ask(IAI& player, std::int32_t forPlayer, Step held = Step{0, 0}, int maxFrames = 100000,
          std::size_t maxRoutines = 200000) {
    player.Player = forPlayer;
    player.ready = false;
    player.move = held;
    player.Begin(player.Process(engine::Ref<CheckersLogic>(logic)));
    int frames = 0;
    while (!player.ready && frames < maxFrames) {
      run.Step();
      ++frames;
      peakRoutines = std::max(peakRoutines, run.Ctx().GetRoutines().LiveCount());
      if (run.Ctx().GetRoutines().LiveCount() > maxRoutines) return -1;
    }
    return player.ready ? frames : -1;
  }

  template <class P>
  P& AddPlayer(const std::string& name = "player") {
    return run.GetWorld().Create(name).Add<P>();
  }

  engine::HeadlessRunner run;
  CheckersLogic* logic = nullptr;
  std::size_t peakRoutines = 0;  // the most routines alive at once during Ask
};

}  // namespace sobremesa::checkers::testing

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "match/connect4/connect4_logic.hpp"

namespace sobremesa {
namespace {

using connect4::BoardState;

struct Indicator : engine::Component, connect4::IConnect4Presenter {
  std::vector<std::pair<std::uint64_t, std::int32_t>> moves;  // (frame, column)
  void ActiveColum(std::int32_t index) override { moves.emplace_back(GetClock().FrameCount(), index); }
};

struct Turn : engine::Component {
  engine::Ref<connect4Logic> logic;
  engine::Ref<Indicator> indicator;
  bool done = false;
  engine::Routine Play() {
    co_await engine::Run(logic->DoTurno(engine::Ref<engine::Component>(indicator.Get()), 3, 7));
    done = true;
  }
};

class Connect4LogicTest : public ::testing::Test {
 protected:
  Connect4LogicTest() {
    engine::SceneObject& table = run.GetWorld().Create("table");
    logic = &table.Add<connect4Logic>(workers);
    indicator = &table.Add<Indicator>();
    turn = &table.Add<Turn>();
    turn->logic = logic;
    turn->indicator = indicator;
  }
  ~Connect4LogicTest() override { workers.WaitAll(); }

  // Headless frames take no real time, while the search does: give the worker
  // a moment of real time per frame.
  bool RunUntilTurnDone(int maxFrames = 5000) {
    return run.RunUntil(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return turn->done;
        },
        maxFrames);
  }

  connect4::SearchWorkers workers;  // outlives the runner and joins its threads
  engine::HeadlessRunner run;
  connect4Logic* logic = nullptr;
  Indicator* indicator = nullptr;
  Turn* turn = nullptr;
};

TEST_F(Connect4LogicTest, AQuickSearchEndsTheTurnAtTheNextPassWithoutMovingTheIndicator) {
  logic->Init(false);
  EXPECT_EQ(logic->board.CurrentPlayer, BoardState::BLACK);
  EXPECT_GE(logic->strRand, logic->strMin);
  EXPECT_LT(logic->strRand, logic->strMAX);
  turn->Begin(turn->Play());
  workers.WaitAll();  // the search is over before the next frame
  run.Step();
  ASSERT_TRUE(turn->done) << "the result is seen at the routine's next pass";
  EXPECT_GE(logic->AIPos(), 0);
  EXPECT_LT(logic->AIPos(), 7);
  EXPECT_TRUE(logic->board.CheckMove(logic->AIPos()));
  EXPECT_EQ(logic->board.CurrentPlayer, BoardState::BLACK) << "the search leaves the live board as it was";
  EXPECT_TRUE(indicator->moves.empty());
  EXPECT_TRUE(run.Logged().Contains("the computer chose column"));
}

TEST_F(Connect4LogicTest, TheIndicatorWandersEveryTwoSecondsWhileTheSearchRuns) {
  logic->Init(true);
  workers.Pause();
  turn->Begin(turn->Play());
  run.RunSeconds(1.9);
  EXPECT_TRUE(indicator->moves.empty());
  run.RunSeconds(6.2);  // about 8.1 s in all: moves at 2, 4, 6 and 8 s
  ASSERT_EQ(indicator->moves.size(), 4u);
  for (std::size_t i = 1; i < indicator->moves.size(); ++i) {
    const auto gap = indicator->moves[i].first - indicator->moves[i - 1].first;
    EXPECT_NEAR(static_cast<double>(gap), 120.0, 1.0);
    const int step = (indicator->moves[i].second - indicator->moves[i - 1].second + 7) % 7;
    EXPECT_TRUE(step == 0 || step == 1 || step == 6) << "one column at most, wrapping";
  }
  EXPECT_FALSE(turn->done);
  workers.Resume();
  ASSERT_TRUE(RunUntilTurnDone());
  EXPECT_GE(logic->AIPos(), 0);
}

TEST_F(Connect4LogicTest, ARestartDuringASearchNeverTakesItsLateResult) {
  logic->Init(true);
  workers.Pause();
  turn->Begin(turn->Play());
  run.RunFrames(5);
  turn->StopAllRoutines();  // the match is restarted while the computer thinks
  logic->Init(true);
  workers.Resume();
  workers.WaitAll();        // the abandoned search has finished by now
  run.RunFrames(5);
  EXPECT_EQ(logic->AIPos(), -1);
  EXPECT_FALSE(logic->IsSearching());
  // The next computer turn waits for its own search.
  logic->SetFicha(0);
  turn->done = false;
  turn->Begin(turn->Play());
  ASSERT_TRUE(RunUntilTurnDone());
  EXPECT_GE(logic->AIPos(), 0);
}

TEST_F(Connect4LogicTest, LeavingTheSceneDuringASearchDoesNotWaitForIt) {
  logic->Init(true);
  workers.Pause();
  turn->Begin(turn->Play());
  run.GetWorld().Destroy(logic->Object());
  run.RunFrames(2);  // returns although the search is held at its start
  EXPECT_EQ(run.GetWorld().ObjectCount(), 0u);
  EXPECT_EQ(workers.Outstanding(), 1u);
  workers.Resume();
}

}  // namespace
}  // namespace sobremesa

/*
 * Drives complete move requests through the board's coroutine and checks which of two wired
 * players the controller lets answer, and what it does with that answer. Each request goes from
 * the board to the controller, on to the random or the searching player, and back as a from/to
 * pair on the board. Scripted players give known answers and record the move they held when asked,
 * while the real random player is used where legality or avoiding a reversal matters. The
 * controller's short move history carries over between requests in one test, so the order of
 * requests counts.
 */
#include "ai/checkers/ia_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ai/checkers/evaluation.hpp"
#include "ai/checkers/ia_random.hpp"
#include "fixtures.hpp"
#include "rules/checkers/complete_move.hpp"

namespace sobremesa::checkers {
namespace {

using testing::Grid;
using testing::Table;

// A player that answers from a script, one frame after it is asked, and
// remembers what it was asked and what move it held then.
class ScriptedPlayer : public IAI {
 public:
  std::vector<Step> answers;
  std::vector<Step> heldWhenAsked;
  int asked = 0;
  engine::Routine Process(engine::Ref<CheckersLogic> /*board*/) override {
    heldWhenAsked.push_back(move);
    // Once the script runs out its last entry repeats, so a single entry answers every request.
    // The list must not be empty, because size() - 1 would then wrap round and the index would be
    // out of range.
    const Step answer = answers[std::min<std::size_t>(static_cast<std::size_t>(asked), answers.size() - 1)];
    ++asked;
    // The held move was recorded before this wait and is replaced only after it, so heldWhenAsked
    // shows what the player was given and not its own new answer.
    co_await engine::FrameEnd{};
    move = answer;
    ready = true;
  }
};

class DriverTest : public ::testing::Test {
 protected:
  // Wires only the controller to the board. Tests attach the random and searching players
  // themselves, which lets some of them leave one or both out.
  explicit DriverTest(std::uint64_t seed = 1) : table(seed) {
    engine::SceneObject& seat = table.run.GetWorld().Create("seat");
    driver = &seat.Add<IAController>();
    table.logic->IA = driver;
  }

  void UseScriptedPlayers() {
    scriptedRandom = &table.run.GetWorld().Create("random").Add<ScriptedPlayer>();
    scriptedTree = &table.run.GetWorld().Create("tree").Add<ScriptedPlayer>();
    scriptedRandom->answers = {{1, 1}};
    scriptedTree->answers = {{2, 2}};
    driver->random = scriptedRandom;
    driver->tree = scriptedTree;
  }

  // One request through GetIAMove_CO; the delivered step.
  Step Request(std::int32_t turno, bool first) {
    // -1 is no square, so it marks "not delivered yet". Without the reset a second request would
    // meet the wait condition at once with the previous step.
    table.logic->from = -1;
    table.logic->to = -1;
    table.logic->Begin(table.logic->GetIAMove_CO(turno, first));
    EXPECT_TRUE(table.run.RunUntil([&] { return table.logic->from != -1 && table.logic->to != -1; }, 100000));
    EXPECT_TRUE(driver->ready);
    EXPECT_EQ(table.logic->from, driver->from);
    EXPECT_EQ(table.logic->to, driver->to);
    // The driver's answer is always the move it appended last.
    EXPECT_FALSE(driver->lastMoves.empty());
    // EXPECT_FALSE does not stop the function, and back() on an empty vector is undefined, hence
    // the separate check.
    if (!driver->lastMoves.empty()) {
      EXPECT_EQ(driver->lastMoves.back(), (Step{driver->from, driver->to}));
    }
    return Step{table.logic->from, table.logic->to};
  }

  Table table;
  IAController* driver = nullptr;
  ScriptedPlayer* scriptedRandom = nullptr;
  ScriptedPlayer* scriptedTree = nullptr;
};

struct ChoiceCase {
  std::string name;
  Tabletop grid;
  bool first;
  bool searchingAnswers;
  friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

// DriverTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DriverChoice : public DriverTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DriverChoice, AsksTheSearchingPlayerOnlyWithThreeMovablePiecesOnAFirstRequest) {
  // The scripts answer 1,1 for the random player and 2,2 for the searching one, so the delivered
  // step alone tells who was asked.
  UseScriptedPlayers();
  table.logic->LoadTabletop(GetParam().grid);
  const Step answer = Request(1, GetParam().first);
  EXPECT_EQ(answer, (GetParam().searchingAnswers ? Step{2, 2} : Step{1, 1}));
  EXPECT_EQ(scriptedTree->asked, GetParam().searchingAnswers ? 1 : 0);
  EXPECT_EQ(scriptedRandom->asked, GetParam().searchingAnswers ? 0 : 1);
  // Both players remember the move played.
  EXPECT_EQ(scriptedTree->move, answer);
  EXPECT_EQ(scriptedRandom->move, answer);
}

INSTANTIATE_TEST_SUITE_P(Positions, DriverChoice,
                         ::testing::Values(ChoiceCase{"OpeningFirst", OpeningTabletop(), true, true},
                                           ChoiceCase{"OpeningNotFirst", OpeningTabletop(), false, false},
                                           ChoiceCase{"ThreeMovablePieces", Grid({{0, 1}, {2, 1}, {4, 1}}), true, true},
                                           ChoiceCase{"TwoMovablePieces", Grid({{0, 1}, {2, 1}}), true, false},
                                           // A compulsory capture leaves one movable piece of three.
                                           ChoiceCase{"CaptureDue", Grid({{0, 1}, {4, 1}, {33, 1}, {44, 2}}), true,
                                                      false}));

TEST_F(DriverTest, AFirstRequestClearsTheHeldMoveOfTheSearchingPlayerOnly) {
  UseScriptedPlayers();
  table.logic->Init();
  Request(1, true);
  EXPECT_EQ(scriptedTree->heldWhenAsked.back(), (Step{0, 0}));
  // With first unset this goes to the random player. It was not asked before, so the 2,2 it holds
  // can only be the searching player's answer, handed over after the first request.
  Request(1, false);
  EXPECT_EQ(scriptedRandom->heldWhenAsked.back(), (Step{2, 2})) << "the random player keeps the move played";
}

TEST_F(DriverTest, ARepeatedAnswerIsReplacedByTheRandomPlayersOnce) {
  auto& random = table.AddPlayer<IA_Random>("random");
  auto& tree = table.AddPlayer<ScriptedPlayer>("tree");
  driver->random = random;
  driver->tree = tree;
  // A king shuttling between 44 and 55, and two men so that three pieces may move.
  table.logic->LoadTabletop(Grid({{44, 1, true}, {0, 1}, {2, 1}}));
  // The third answer equals the move played two requests earlier, which is what triggers the
  // replacement. The moves are really made on the board, so 44 to 55 is legal again by then.
  tree.answers = {{44, 55}, {55, 44}, {44, 55}};
  table.logic->Move(Request(1, true).x, 55);
  table.logic->Move(Request(1, true).x, 44);
  ASSERT_EQ(driver->lastMoves, (std::vector<Step>{{44, 55}, {55, 44}}));
  const Step third = Request(1, true);
  EXPECT_EQ(tree.asked, 3);
  EXPECT_NE(third, (Step{44, 55})) << "the random player holds 55->44 and avoids its reversal";
  const std::vector<Step> legal = FirstSteps(1, table.logic->tabletop);
  EXPECT_NE(std::find(legal.begin(), legal.end(), third), legal.end());
  // The history holds two moves: 44->55 dropped out when the replacement was appended. The
  // rejected answer itself was not recorded.
  EXPECT_EQ(driver->lastMoves, (std::vector<Step>{{55, 44}, third}));
  EXPECT_EQ(tree.move, third);
}

TEST_F(DriverTest, WithFirstUnsetTheRandomPlayerNeverReversesTheComputersLastMove) {
  auto& random = table.AddPlayer<IA_Random>("random");
  auto& tree = table.AddPlayer<ScriptedPlayer>("tree");
  tree.answers = {{0, 0}};
  driver->random = random;
  driver->tree = tree;
  table.logic->LoadTabletop(Grid({{44, 1, true}, {99, 2, true}}));
  // No real step starts and ends on the same square, so this start value cannot match the first
  // answer.
  Step previous{0, 0};
  for (int i = 0; i < 60; ++i) {
    const Step step = Request(1, false);
    EXPECT_NE(step, (Step{previous.y, previous.x})) << "request " << i;
    const std::optional<CompleteMove> move = ControllerMove(step.x, step.y, table.logic->tabletop);
    ASSERT_TRUE(move.has_value());
    // The cast is to a reference, so the move changes the live board and the next request starts
    // from the new square. Player 2's king stays on 99, a corner, where it cannot be jumped.
    ApplyMove(static_cast<CheckersBoard&>(*table.logic), *move);
    previous = step;
  }
  EXPECT_EQ(tree.asked, 0);
}

TEST_F(DriverTest, WithoutPlayersTheDriverStillDeliversALegalStep) {
  table.logic->Init();
  // Neither player is attached here, so the step has to come from the controller's own fallback,
  // which also logs a message.
  const Step step = Request(2, true);
  const std::vector<Step> legal = FirstSteps(2, table.logic->tabletop);
  EXPECT_NE(std::find(legal.begin(), legal.end(), step), legal.end());
  EXPECT_TRUE(table.run.Logged().Contains("no player wired"));
}

TEST_F(DriverTest, AMissingSearchingPlayerLeavesTheRandomPlayerToAnswer) {
  auto& random = table.AddPlayer<IA_Random>("random");
  driver->random = random;
  table.logic->Init();
  const Step step = Request(1, true);
  EXPECT_EQ(step, random.move);
  // The start square still holds player 1's piece: a request delivers a step but does not play it.
  EXPECT_EQ(table.logic->GetCelda(step.x).player, 1);
}

}  // namespace
}  // namespace sobremesa::checkers

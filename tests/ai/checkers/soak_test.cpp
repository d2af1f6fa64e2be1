// Three hundred seeded whole games with the computer on both sides: no
// crash, no illegal move, every game ends or reaches the move cap.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>

#include "ai/checkers/self_play.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "fixtures.hpp"
#include "rules/checkers/complete_move.hpp"

namespace sobremesa::checkers {
namespace {

// Ten blocks of 30 games, so that the test runner can spread them over cores.
constexpr std::uint64_t BLOCKS = 10;
constexpr std::uint64_t GAMES_PER_BLOCK = 30;

class Soak : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(Soak, SeededGamesOfEveryPairingStayLegal) {
  const SearchKind kinds[] = {SearchKind::MINMAX, SearchKind::TREE, SearchKind::RANDOM};
  std::map<Outcome, int> outcomes;
  int capped = 0;
  int games = 0;
  const std::uint64_t first = GetParam() * GAMES_PER_BLOCK + 1;
  for (std::uint64_t seed = first; seed < first + GAMES_PER_BLOCK; ++seed) {
    SelfPlayOptions options;
    options.player1 = kinds[seed % 3];
    options.player2 = kinds[(seed / 3) % 2];  // one of the searching players
    options.start.turno = seed % 2 == 0 ? 1 : 2;
    std::printf("soak: game %llu, %s against %s\n", static_cast<unsigned long long>(seed),
                SearchKindName(options.player1), SearchKindName(options.player2));
    std::fflush(stdout);
    engine::HeadlessRunner run(testing::Seeded(seed));
    const SelfPlayResult result = PlaySelfGame(run.Ctx(), options);
    ASSERT_EQ(result.fault, "") << "seed " << seed;
    Tabletop grid = options.start.tabletop;
    std::int32_t turno = options.start.turno;
    for (const CompleteMove& move : result.moves) {
      ASSERT_TRUE(IsLegal(move, turno, grid)) << "seed " << seed;
      ApplyMove(grid, move);
      turno = turno % 2 + 1;
    }
    ASSERT_EQ(grid, result.finalTabletop) << "seed " << seed;
    ASSERT_EQ(run.Logged().Count(engine::LogLevel::Error), 0u) << "seed " << seed;
    capped += result.capped ? 1 : 0;
    ++outcomes[result.outcome];
    ++games;
  }
  EXPECT_EQ(games, static_cast<int>(GAMES_PER_BLOCK));
  std::printf("soak: %d games, player 1 won %d, player 2 won %d, drawn %d, capped %d\n", games,
              outcomes[Outcome::PLAYER1_WINS], outcomes[Outcome::PLAYER2_WINS], outcomes[Outcome::DRAW], capped);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Range<std::uint64_t>(0, BLOCKS));

}  // namespace
}  // namespace sobremesa::checkers

/*
 * Plays console checkers games from scripted arguments and input, then judges them by exit code
 * and by the text written to the output and error streams. Each test goes through `RunWith`, which
 * hands the game to the shared runner with its whole input supplied up front, so a script has to
 * quit with q or reach a result. Refused options are expected to give code 2 with a message on the
 * error stream, while help, quitting and decided games give 0.
 */
#include "console/console_checkers.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "console_run.hpp"

namespace sobremesa::console {
namespace {

using testing::ConsoleRun;
using testing::Occurrences;

ConsoleRun RunWith(const std::vector<std::string>& args, const std::string& input = "") {
    return testing::RunGame(RunCheckers, args, input);
}

bool Has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

// Stops at the bracket so that it matches whatever details follow; counting it tells how often the
// human was asked for a move.
const std::string PROMPT = "Your move (";

TEST(ConsoleCheckers, HelpDescribesTheOptions) {
    const ConsoleRun run = RunWith({"--help"});
    EXPECT_EQ(run.code, 0);
    for (const char* option : {"--player", "--depth", "--first", "--seed", "--fen", "--moves"}) {
        EXPECT_TRUE(Has(run.out, option)) << option;
    }
}

// GoogleTest finds `PrintTo` by argument-dependent lookup and so shows the case name in its
// reports. `message` is searched for as a substring, so it may hold just the start of the real
// text.
struct BadOptionCase {
    std::string name;
    std::vector<std::string> args;
    std::string message;
    friend void PrintTo(const BadOptionCase& c, std::ostream* os) { *os << c.name; }
};

class ConsoleCheckersOptions : public ::testing::TestWithParam<BadOptionCase> {};

TEST_P(ConsoleCheckersOptions, AreRefusedWithAMessage) {
    // The q ends the game at its first prompt should an option be accepted by mistake; the prompt
    // check below would then fail.
    const ConsoleRun run = RunWith(GetParam().args, "q\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(Has(run.err, GetParam().message)) << run.err;
    EXPECT_FALSE(Has(run.out, PROMPT)) << "no game is started";
}

// The less obvious cases: W51 lies one past the last of the 50 playable squares; 32-23 crosses two
// rows, too far for a man that captures nothing; and 28x19 takes Black's only piece on 23, so no
// game is left for 1-7.
INSTANTIATE_TEST_SUITE_P(
    Bad, ConsoleCheckersOptions,
    ::testing::Values(BadOptionCase{"UnknownOption", {"--colour", "white"}, "unknown option '--colour'"},
                      BadOptionCase{"MissingValue", {"--seed"}, "--seed needs a value"},
                      BadOptionCase{"UnknownPlayer", {"--player", "alphabeta"}, "--player takes"},
                      BadOptionCase{"DepthTooLarge", {"--depth", "5"}, "--depth takes a depth from 0 to 4"},
                      BadOptionCase{"NegativeSeed", {"--seed", "-3"}, "--seed takes a non-negative"},
                      BadOptionCase{"UnknownFirst", {"--first", "nobody"}, "--first takes"},
                      BadOptionCase{"BadPosition", {"--fen", "W:W51:B1"}, "--fen: "},
                      BadOptionCase{"IllegalFirstMove", {"--first", "human", "--moves", "32-23"},
                                    "move 1 ('32-23') cannot be played"},
                      BadOptionCase{"MoveAfterTheEnd", {"--fen", "W:W28:B23", "--moves", "28x19,1-7"},
                                    "the game is over before move 2"}));

TEST(ConsoleCheckers, BadInputGetsAMessageAndANewPrompt) {
    // 32-23 and 19-23 are well formed but illegal for White: the first goes two rows, the second
    // moves a Black man. White has nine opening moves, so 99 is outside the list.
    const ConsoleRun run = RunWith({"--first", "human", "--seed", "3"}, "32-23\nhello\n99\n\n19-23\n32-28\nq\n");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "it is not a legal move of White")) << run.out;
    EXPECT_TRUE(Has(run.out, "expected a square number")) << run.out;
    EXPECT_TRUE(Has(run.out, "There is no move 99 in the list; choose 1 to 9.")) << run.out;
    EXPECT_TRUE(Has(run.out, "Please enter a move")) << run.out;
    EXPECT_TRUE(Has(run.out, "You play 32-28.")) << run.out;
    EXPECT_TRUE(Has(run.out, "The computer plays ")) << run.out;
    // Five refused lines, the move, and the prompt answered with q.
    EXPECT_EQ(Occurrences(run.out, PROMPT), 7u);
    EXPECT_TRUE(Has(run.out, "You left the game."));
}

TEST(ConsoleCheckers, AMoveCanBePickedFromTheList) {
    const ConsoleRun run = RunWith({"--first", "human"}, "list\n9\nq\n");
    // White's front men stand on 31 to 35; the first four have two moves each and 35, at the edge,
    // has one, which makes 35-30 number 9. Once it is played, square 35 is empty, so the next list
    // cannot add a third match.
    EXPECT_EQ(Occurrences(run.out, "9) 35-30"), 2u) << "listed with the board and on request";
    EXPECT_TRUE(Has(run.out, "You play 35-30.")) << run.out;
}

TEST(ConsoleCheckers, MovesGivenFirstArePlayedBeforeTheBoardIsShown) {
    const ConsoleRun run = RunWith({"--first", "human", "--moves", "32-28, 16-21"}, "q\n");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "You move first.")) << run.out;
    // The leading bracket ties the match to a numbered list entry. 28-22 is possible only after
    // 32-28 has been played, and 32-28 must be gone because square 32 is now empty.
    EXPECT_TRUE(Has(run.out, ") 28-22")) << run.out;
    EXPECT_FALSE(Has(run.out, ") 32-28")) << run.out;
}

struct EndCase {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> shown;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class ConsoleCheckersEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ConsoleCheckersEnd, ShowsTheResult) {
    const ConsoleRun run = RunWith(GetParam().args, GetParam().input);
    EXPECT_EQ(run.code, 0) << run.err;
    for (const std::string& text : GetParam().shown) EXPECT_TRUE(Has(run.out, text)) << text << "\n" << run.out;
    EXPECT_FALSE(Has(run.out, "left unfinished")) << run.out;
}

// The first letter of the position gives the side to move. With B the computer captures 28 from 23
// and lands on 32 before any input is needed; with kings alone, the draw has to be declared
// without asking the human, as the input is empty.
INSTANTIATE_TEST_SUITE_P(
    Games, ConsoleCheckersEnd,
    ::testing::Values(EndCase{"HumanTakesTheLastPiece", {"--fen", "W:W28:B23"}, "28x19\n", {"You win!"}},
                      EndCase{"ComputerTakesTheLastPiece",
                              {"--fen", "B:W28:B23"},
                              "",
                              {"The computer plays 23x32.", "The computer wins."}},
                      EndCase{"OnlyKingsLeft", {"--fen", "W:WK28:BK1,K5"}, "", {"The game is a draw."}}));

struct WholeGameCase {
    std::string name;
    std::string player;
    std::string seed;
    friend void PrintTo(const WholeGameCase& c, std::ostream* os) { *os << c.name; }
};

class ConsoleCheckersWholeGame : public ::testing::TestWithParam<WholeGameCase> {};

// The human always plays the first move of the list until the game is decided.
TEST_P(ConsoleCheckersWholeGame, RunsToItsResult) {
    std::string input;
    // Entry 1 exists whenever the human has a legal move, so the same line fits every turn. The
    // 600 lines cap the human's turns: a longer game would run out of input and show no result.
    for (int i = 0; i < 600; ++i) input += "1\n";
    const ConsoleRun run = RunWith({"--player", GetParam().player, "--seed", GetParam().seed}, input);
    EXPECT_EQ(run.code, 0) << run.err;
    // Any of the three results will do, since the test asks that the game ends, not who wins. On
    // failure just the last 2000 characters are printed; the size test keeps the unsigned
    // subtraction from wrapping on shorter output.
    EXPECT_TRUE(Has(run.out, "You win!") || Has(run.out, "The computer wins.") || Has(run.out, "The game is a draw."))
        << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
    // Rules out a game that is decided after only a few moves.
    EXPECT_GT(Occurrences(run.out, "The computer plays "), 5u);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Players, ConsoleCheckersWholeGame,
                         ::testing::Values(WholeGameCase{"MinMax", "minmax", "11"}, WholeGameCase{"Tree", "tree", "12"},
                                           WholeGameCase{"Random", "random", "13"}));

TEST(ConsoleCheckers, TheSameSeedReplaysTheSameGame) {
    const std::string input = "1\n2\n1\n3\n1\nq\n";
    const ConsoleRun a = RunWith({"--seed", "99", "--player", "tree"}, input);
    const ConsoleRun b = RunWith({"--seed", "99", "--player", "tree"}, input);
    // The whole output is compared, boards and messages included, so any random choice not
    // governed by the seed could make the runs differ.
    EXPECT_EQ(a.out, b.out);
    EXPECT_TRUE(Has(a.out, "seed 99"));
}

}  // namespace
}  // namespace sobremesa::console

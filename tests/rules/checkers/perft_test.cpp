/*
 * Checks the counting of move sequences to a given depth. Perft and PerftByCompleteMoves are
 * compared with a separate reference implementation that works on its own board type, over fixed
 * positions and positions reached by random play. PerftDivide is then checked move by move, with
 * its parts adding up to the whole count. The command is run first in the process with string
 * streams for its output and errors, and last as the built program through the shell, where only
 * the exit status is seen.
 */
#include "rules/checkers/perft.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "reference_rules.hpp"
#include "rules/checkers/notation.hpp"
#include "test_boards.hpp"

namespace sobremesa::checkers {
namespace {

using support::operator<<;

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Uses EXPECT because ASSERT can only be used in functions that return void. A bad text is
// recorded as a failure and a default Position returned, since calling value() would throw.
Position Read(std::string_view text) {
    const ReadResult<Position> read = ReadPosition(text);
    EXPECT_TRUE(read.ok()) << read.error();
    return read.ok() ? read.value() : Position{};
}

uint64_t ReferencePerft(const Position& position, int depth) {
    return reference::Perft(reference::FromTabletop(position.tabletop), position.turno, depth);
}

struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
};

class PerftAgainstReference : public ::testing::TestWithParam<PerftCase> {};

// Starts at depth 0 and goes up one level at a time, so the first depth that fails shows how few
// moves are needed to reproduce a difference.
TEST_P(PerftAgainstReference, CountsAgreeAtEveryDepth) {
    const PerftCase& c = GetParam();
    const Position position = Read(c.fen);
    for (int depth = 0; depth <= c.depth; ++depth) {
        const uint64_t expected = ReferencePerft(position, depth);
        EXPECT_EQ(Perft(position, depth), expected) << "depth " << depth;
        EXPECT_EQ(PerftByCompleteMoves(position, depth), expected) << "depth " << depth;
    }
}

// The man ring is the one from the notation tests: a man on 66 jumps to 44, goes round and lands
// on 44 again. In the crowning case the man on 71 jumps 82 to 93 on the far row and can go on over
// 84 to 75. The last two positions have no move for White, so there the count is 1 at depth 0 and
// 0 beyond.
INSTANTIATE_TEST_SUITE_P(
    Positions, PerftAgainstReference,
    ::testing::Values(
        PerftCase{"Opening", "W:W31-50:B1-20", 5},
        PerftCase{"OpeningBlackToMove", "B:W31-50:B1-20", 4},
        // Men face to face in the middle, captures both ways.
        PerftCase{"CrowdedMiddleGame",
                  "W:W24,27,28,30,31,32,33,34,35,36,37,38,39,40,41,42,43,45,46,47,48:"
                  "B1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,20,21,22,23,26",
                  7},
        PerftCase{"LockedCentre",
                  "W:W26,27,28,29,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45:"
                  "B6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25",
                  7},
        PerftCase{"KingEndgame", "W:WK46,K28,33,K10:BK5,K19,12,7,K44", 5},
        PerftCase{"KingsOnly", "B:WK1,K50:BK23,K25,K41", 4},
        PerftCase{"ManRingBackOntoItsFirstLandingSquare", "W:W19:B21,22,23,31,32", 6},
        PerftCase{"KingRing", "W:WK19:B21,22,23,31,32", 5},
        PerftCase{"KingRingWithMoreAround", "W:WK19,47:B21,22,23,31,32,5,12", 5},
        PerftCase{"CrowningInTheMiddleOfACapture", "W:W11,40:B7,8,18,34", 6},
        PerftCase{"SideWithoutMoves", "W:W1:B46", 3},
        PerftCase{"EmptyBoard", "W:W:B", 2}),
    support::CaseName{});

// Positions reached by playing at random from the opening, kings and long captures included.
TEST(PerftAgainstReferenceFromPlay, RandomGames) {
    std::mt19937 rng(2718);
    for (int game = 0; game < 12; ++game) {
        // The games are played with the reference rules, so an error in the tested move generator
        // cannot influence which positions are reached.
        reference::Board board = reference::FromTabletop(OpeningTabletop());
        int32_t turno = 1;
        const int plies = 20 + static_cast<int>(rng() % 60);
        for (int ply = 0; ply < plies; ++ply) {
            const std::vector<reference::Move> legal = reference::LegalMoves(board, turno);
            // Ends the game when the side to move has no moves; the modulo below would otherwise
            // divide by zero. The final position is still counted, and should give 0.
            if (legal.empty()) {
                break;
            }
            board = reference::Apply(board, legal[rng() % legal.size()]);
            turno = Opponent(turno);
        }
        Position position;
        position.turno = turno;
        for (const auto& [square, piece] : board) {
            // The reference board is keyed by row and column, so the pair (4, 4) becomes square
            // 44.
            At(position.tabletop, square.first * TAM + square.second) = Cell{piece.player, true, piece.king};
        }
        for (int depth = 1; depth <= 3; ++depth) {
            const uint64_t expected = ReferencePerft(position, depth);
            EXPECT_EQ(Perft(position, depth), expected) << WritePosition(position) << " depth " << depth;
            EXPECT_EQ(PerftByCompleteMoves(position, depth), expected) << WritePosition(position);
        }
    }
}

TEST(Perft, GridsWithUnusualCellsAreCountedOnTheGrid) {
    // A square holding -1 on the dark squares blocks like an opponent piece that can be jumped;
    // such a grid has no compact form and is counted move by move.
    Position position = OpeningPosition();
    // Square 44 is empty in the opening, so no piece is replaced. The two counters are compared
    // only with each other here.
    At(position.tabletop, 44).player = -1;
    EXPECT_EQ(Perft(position, 3), PerftByCompleteMoves(position, 3));
    // Rules out agreement at zero: White must still have a first move on this grid.
    EXPECT_GT(Perft(position, 1), 0U);
}

TEST(Perft, OnlyPlayersOneAndTwoMove) {
    for (const int32_t turno : {0, 3, -1}) {
        Position position = OpeningPosition();
        position.turno = turno;
        EXPECT_EQ(Perft(position, 2), 0U) << turno;
        EXPECT_EQ(PerftByCompleteMoves(position, 2), 0U) << turno;
        EXPECT_TRUE(GetCompleteMoves(turno, position.tabletop).empty()) << turno;
    }
    // With depth 0 there is no first move to split by, so the list is empty, while the plain count
    // is 1 for the position itself.
    EXPECT_TRUE(PerftDivide(OpeningPosition(), 0).empty());
    EXPECT_EQ(Perft(OpeningPosition(), 0), 1U);
}

// The entries must come in the order of GetCompleteMoves, each with the count of what follows that
// move. At depth 3 that is a count of depth 2 with the other side to move.
TEST(Perft, DivideSplitsTheCountByFirstMove) {
    const Position position = Read("W:W24,27,28,30,31,32,33,34,35:B12,13,14,15,16,17,18,19,20,21,22,23");
    const int depth = 3;
    const auto divided = PerftDivide(position, depth);
    const CompleteMoveList legal = GetCompleteMoves(position.turno, position.tabletop);
    ASSERT_EQ(divided.size(), legal.size());
    uint64_t total = 0;
    for (std::size_t i = 0; i < divided.size(); ++i) {
        EXPECT_EQ(divided[i].first, legal[i]);
        Position after = position;
        ApplyMove(after.tabletop, legal[i]);
        // ApplyMove is given the tabletop only, so the turn has to be passed on by hand.
        after.turno = Opponent(position.turno);
        EXPECT_EQ(divided[i].second, ReferencePerft(after, depth - 1));
        total += divided[i].second;
    }
    EXPECT_EQ(total, Perft(position, depth));
}

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

CommandResult RunCommand(const std::vector<std::string_view>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = PerftCommand(args, out, err);
    return CommandResult{status, out.str(), err.str()};
}

struct PerftLine {
    int depth = 0;
    uint64_t count = 0;
    // Stays at -1 if the line ends too early, so the checks for at least 0 fail for a missing
    // number.
    double seconds = -1;
    double rate = -1;
};

// The line break at the end of the output does not add an empty last line, so the size is the
// number of lines printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

PerftLine ParsePerftLine(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    PerftLine parsed;
    in >> word >> parsed.depth >> parsed.count >> parsed.seconds >> parsed.rate;
    EXPECT_EQ(word, "perft") << line;
    // Both halves are needed: the stream is still good only if all the numbers were read, and it
    // is at its end only if nothing follows the last one, not even a space.
    EXPECT_TRUE(in && in.eof()) << line;
    return parsed;
}

// Without a position the command counts from the opening. Time and rate vary from run to run, so
// they are only required not to be negative.
TEST(PerftCommand, PrintsOneLinePerDepth) {
    const CommandResult result = RunCommand({"4"});
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.err, IsEmpty());
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 4U);
    for (int d = 1; d <= 4; ++d) {
        const PerftLine line = ParsePerftLine(lines[static_cast<std::size_t>(d - 1)]);
        EXPECT_EQ(line.depth, d);
        EXPECT_EQ(line.count, ReferencePerft(OpeningPosition(), d));
        EXPECT_GE(line.seconds, 0.0);
        EXPECT_GE(line.rate, 0.0);
    }
}

TEST(PerftCommand, DividesFromAGivenPosition) {
    const char* fen = "B:W28,K46:B19,23,K5";
    const CommandResult result = RunCommand({"--divide", "--fen", fen, "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    const Position position = Read(fen);
    const CompleteMoveList legal = GetCompleteMoves(position.turno, position.tabletop);
    // Two lines for depths 1 and 2, then one for each first move, which is why the moves start at
    // index 2.
    ASSERT_EQ(lines.size(), 2 + legal.size());
    EXPECT_EQ(ParsePerftLine(lines[1]).count, ReferencePerft(position, 2));
    for (std::size_t i = 0; i < legal.size(); ++i) {
        Position after = position;
        ApplyMove(after.tabletop, legal[i]);
        after.turno = Opponent(position.turno);
        // One of the two plies is used up by the first move, leaving depth 1 for its count.
        EXPECT_EQ(lines[2 + i], WriteMove(legal[i], legal) + " " + std::to_string(ReferencePerft(after, 1)));
    }
    // The joined form of the option and another order of arguments must be accepted too. Only the
    // number of lines is compared, as the timings can differ between the runs.
    const CommandResult joined = RunCommand({"--fen=B:W28,K46:B19,23,K5", "--divide", "2"});
    EXPECT_EQ(Lines(joined.out).size(), lines.size());
}

TEST(PerftCommand, HelpGoesToTheOutput) {
    const CommandResult result = RunCommand({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.out, HasSubstr("usage: perft"));
    EXPECT_THAT(result.err, IsEmpty());
}

struct BadArgumentsCase {
    const char* name;
    std::vector<std::string_view> args;
    const char* says;
};

class PerftCommandRejects : public ::testing::TestWithParam<BadArgumentsCase> {};

// Nothing may reach the normal output, so a caller that reads it never takes part of a result for
// a valid one.
TEST_P(PerftCommandRejects, WithAMessageAndANonZeroStatus) {
    const BadArgumentsCase& c = GetParam();
    const CommandResult result = RunCommand(c.args);
    EXPECT_NE(result.status, 0);
    EXPECT_THAT(result.err, HasSubstr(c.says));
    EXPECT_THAT(result.err, HasSubstr("perft: "));
    EXPECT_THAT(result.out, IsEmpty());
}

// "-3" starts like an option but must be reported as a bad depth, unlike "-x". The two ways of
// giving a position count as the same option, so using both is a repeat. The depth with twenty
// digits is too large for 64 bits and must get the same range message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PerftCommandRejects,
    ::testing::Values(BadArgumentsCase{"NoDepth", {}, "the depth is missing"},
                      BadArgumentsCase{"OnlyOptions", {"--divide"}, "the depth is missing"},
                      BadArgumentsCase{"DepthZero", {"0"}, "from 1 to 20"},
                      BadArgumentsCase{"DepthTooDeep", {"21"}, "from 1 to 20"},
                      BadArgumentsCase{"DepthNegative", {"-3"}, "from 1 to 20"},
                      BadArgumentsCase{"DepthNotANumber", {"abc"}, "from 1 to 20"},
                      BadArgumentsCase{"DepthFraction", {"2.5"}, "from 1 to 20"},
                      BadArgumentsCase{"DepthHuge", {"99999999999999999999"}, "from 1 to 20"},
                      BadArgumentsCase{"TwoDepths", {"3", "4"}, "only one depth"},
                      BadArgumentsCase{"FenWithoutValue", {"3", "--fen"}, "needs a position"},
                      BadArgumentsCase{"FenTwice", {"--fen", "W:W:B", "--fen=W:W:B", "2"}, "more than once"},
                      BadArgumentsCase{"MalformedFen", {"--fen", "W:W99:B1", "3"}, "bad position"},
                      BadArgumentsCase{"MalformedJoinedFen", {"--fen=W:W31", "2"}, "bad position"},
                      BadArgumentsCase{"UnknownLongOption", {"--frobnicate", "2"}, "unknown option '--frobnicate'"},
                      BadArgumentsCase{"UnknownShortOption", {"-x", "2"}, "unknown option '-x'"}),
    support::CaseName{});

// The built tool hands the status to the shell.
int RunTool(const std::string& arguments) {
    // The path is quoted in case it contains spaces, and both output streams are discarded because
    // only the status matters.
    const std::string command = std::string("\"") + PERFT_TOOL_PATH + "\" " + arguments + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code itself, so it has to be unpacked. A
    // process that did not exit normally gives -1, which matches none of the expected values.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Here the exact failure status, 2, is fixed, where the tests in the process only ask for a
// non-zero one. If the program cannot be found the shell reports 127, so that is not mistaken for
// a refused argument.
TEST(PerftTool, ExitStatusFollowsTheCommand) {
    EXPECT_EQ(RunTool("3"), 0);
    EXPECT_EQ(RunTool("--fen 'W:W31-50:B1-20' --divide 2"), 0);
    EXPECT_EQ(RunTool("--bogus 3"), 2);
    EXPECT_EQ(RunTool("--fen 'W:W99:B1' 3"), 2);
    EXPECT_EQ(RunTool("0"), 2);
    EXPECT_EQ(RunTool(""), 2);
}

}  // namespace
}  // namespace sobremesa::checkers

/*
 * Starts the built console program through a shell and checks that the first argument selects the
 * game and that the exit code and messages reach the caller. The cases in the table go one by one
 * through RunConsole, which gathers both output streams into one string.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

struct Outcome {
    int code;
    std::string output;
};

// Runs the console executable with args (stdin from /dev/null) and returns
// its exit code and its output, both streams.
Outcome RunConsole(const std::string& args) {
    // The path is quoted against spaces while args is left for the shell to split. The empty stdin
    // makes a started game end at its first prompt, and stderr is joined in because popen reads
    // stdout only.
    const std::string command = std::string("'") + SOBREMESA_CONSOLE_PATH + "' " + args + " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return {-1, ""};
    }
    std::string output;
    std::array<char, 4096> buffer{};
    // Reads until fread returns 0, before pclose, so that the program can finish writing.
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        output.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code; -1 stands for an abnormal end.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

struct DispatchCase {
    std::string name;
    std::string args;
    bool succeeds;
    std::string message;
    friend void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, OnTheFirstArgument) {
    const Outcome outcome = RunConsole(GetParam().args);
    if (GetParam().succeeds) {
        EXPECT_EQ(outcome.code, 0) << outcome.output;
    } else {
        EXPECT_NE(outcome.code, 0) << outcome.output;
        // The check above would accept -1 as a refusal, so an abnormal end is ruled out
        // separately.
        EXPECT_NE(outcome.code, -1) << "did not exit normally: " << outcome.output;
    }
    EXPECT_NE(outcome.output.find(GetParam().message), std::string::npos) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, Dispatch,
    ::testing::Values(DispatchCase{"Nothing", "", false, "usage: sobremesa-console GAME"},
                      DispatchCase{"Unknown", "chess", false, "unknown game 'chess'"},
                      DispatchCase{"Checkers", "checkers --first human", true, "End of input: the game is left unfinished"},
                      DispatchCase{"CheckersHelp", "checkers --help", true, "usage: sobremesa-console checkers"},
                      DispatchCase{"Help", "--help", true, "usage: sobremesa-console GAME"},
                      DispatchCase{"Connect4Help", "connect4 --help", true, "--perft DEPTH"},
                      DispatchCase{"Connect4Perft", "connect4 --perft 2", true, "perft 1 7\nperft 2 49\n"},
                      DispatchCase{"Connect4BadDepth", "connect4 --perft x", false, "depth from 1 to 42"},
                      DispatchCase{"Connect4NoInput", "connect4 --first human", true, "End of input"}),
    [](const ::testing::TestParamInfo<DispatchCase>& param) { return param.param.name; });

}  // namespace

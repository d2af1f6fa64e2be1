// sobremesa-console: the table games in a terminal.

#include <iostream>
#include <string>
#include <vector>

#include "console/console_checkers.hpp"
#include "console/console_connect4.hpp"

namespace {

void PrintUsage(std::ostream& out) {
    out << "usage: sobremesa-console GAME [options]\n"
           "games:\n"
           "  connect4   Connect Four against the computer (sobremesa-console connect4 --help)\n"
           "  checkers   Checkers 10 x 10 against the computer (sobremesa-console checkers --help)\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintUsage(std::cerr);
        return 2;
    }
    const std::string& game = args.front();
    // The game's name is dropped because its parser expects only the arguments after it.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (game == "connect4") {
        return sobremesa::console::RunConnect4(rest, std::cin, std::cout, std::cerr);
    }
    if (game == "checkers") {
        return sobremesa::console::RunCheckers(rest, std::cin, std::cout, std::cerr);
    }
    // Matched on the first argument alone: "connect4 --help" has already gone to the game by now.
    // Help that was asked for goes to standard output with code 0, while a missing or unknown game
    // sends the same text to the error stream with code 2.
    if (game == "--help" || game == "-h" || game == "help") {
        PrintUsage(std::cout);
        return 0;
    }
    std::cerr << "sobremesa-console: unknown game '" << game << "'.\n";
    PrintUsage(std::cerr);
    return 2;
}

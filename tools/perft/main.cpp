/*
 * Hands the arguments after the program name to PerftCommand, whose result becomes the exit code.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "rules/checkers/perft.hpp"

int main(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return sobremesa::checkers::PerftCommand(args, std::cout, std::cerr);
}

#pragma once

// Runs a console game on scripted input and keeps what it wrote.

#include <cstddef>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace sobremesa::console::testing {

struct ConsoleRun {
    int code;
    std::string out;
    std::string err;
};

using ConsoleGame = int (*)(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream&);

inline ConsoleRun RunGame(ConsoleGame game, const std::vector<std::string>& args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = game(args, in, out, err);
    return {code, out.str(), err.str()};
}

// How often `needle` stands in `text`, overlaps included.
inline std::size_t Occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace sobremesa::console::testing

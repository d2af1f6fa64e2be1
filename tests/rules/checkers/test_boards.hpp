#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reference_rules.hpp"
#include "rules/checkers/cell.hpp"
#include "rules/checkers/complete_move.hpp"
#include "rules/checkers/move_generation.hpp"
#include "rules/checkers/position.hpp"

namespace sobremesa::checkers::support {

struct Placed {
    int32_t square;
    int32_t player;
    bool king = false;
};

inline Placed Man(int32_t square, int32_t player) { return Placed{square, player, false}; }
inline Placed King(int32_t square, int32_t player) { return Placed{square, player, true}; }

// An otherwise empty board with the given pieces.
inline Tabletop BoardWith(std::initializer_list<Placed> pieces) {
    Tabletop tabletop = EmptyTabletop();
    for (const Placed& p : pieces) {
        At(tabletop, p.square) = Cell{p.player, true, p.king};
    }
    return tabletop;
}

// Names parameterised cases after their `name` field.
struct CaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.name;
    }
};

// Prints a case of a parameterised test by its name (test files bring this in
// with a using-declaration next to their case structs).
template <typename Case>
    requires requires(const Case& c) {
        { c.name } -> std::convertible_to<const char*>;
    }
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

inline std::vector<int32_t> ToVector(const SquareList& list) { return list.to_vector(); }

inline std::vector<reference::Move> Sorted(std::vector<reference::Move> moves) {
    std::sort(moves.begin(), moves.end());
    return moves;
}

inline std::vector<reference::Move> AsReference(const CompleteMoveList& moves) {
    std::vector<reference::Move> out;
    for (const CompleteMove& m : moves) {
        out.push_back(reference::Move{m.origin, std::vector<int>(m.landings.begin(), m.landings.end()),
                                      std::vector<int>(m.captured.begin(), m.captured.end())});
    }
    return Sorted(out);
}

// A position with men and kings of both sides scattered at random over the dark
// squares (men never on their own crowning row), `turno` to move.
inline Position RandomPosition(std::mt19937& rng, int men, int kings, int32_t turno) {
    Position position;
    position.turno = turno;
    std::vector<int32_t> dark;
    for (int32_t p = 0; p < SQUARES; ++p) {
        if (IsDarkSquare(p)) {
            dark.push_back(p);
        }
    }
    std::shuffle(dark.begin(), dark.end(), rng);
    std::size_t next = 0;
    auto place = [&](int32_t player, bool king) {
        while (next < dark.size()) {
            const int32_t p = dark[next++];
            if (!king && p / TAM == CrowningRow(player)) {
                continue;
            }
            At(position.tabletop, p) = Cell{player, true, king};
            return;
        }
    };
    for (int i = 0; i < men; ++i) {
        place(i % 2 + 1, false);
    }
    for (int i = 0; i < kings; ++i) {
        place(i % 2 + 1, true);
    }
    return position;
}

}  // namespace sobremesa::checkers::support

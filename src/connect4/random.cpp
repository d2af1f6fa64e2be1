#include "connect4/random.hpp"

#include <cmath>

namespace sobremesa::connect4 {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Random::Random(std::uint64_t seed) {
    for (std::uint64_t& word : state) {
        word = SplitMix64(seed);
    }
}

float Random::Range(float min, float max) {
    // std::lerp is exact at both ends, so min and max themselves can come up.
    return std::lerp(min, max, Value());
}

}  // namespace sobremesa::connect4

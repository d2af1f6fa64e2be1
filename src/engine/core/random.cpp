#include "engine/core/random.hpp"

namespace engine {

// PCG32 (XSH RR variant): small, fast and statistically sound for games.
void Random::Seed(std::uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  increment_ = (seed << 1u) | 1u;
  Next();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  Next();
}

std::uint32_t Random::Next() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + increment_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value() {
  // 24 bits give every multiple of 1/(2^24 - 1) in [0, 1] exactly, 0 and 1 included.
  constexpr std::uint32_t kMax = (1u << 24) - 1u;
  return static_cast<float>(Next() >> 8) / static_cast<float>(kMax);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejection sampling keeps every value equally likely.
  const std::uint64_t limit = (0x100000000ULL / span) * span;
  std::uint64_t r;
  do {
    r = Next();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

}  // namespace engine

#pragma once
// The application's one seedable source of uniform random numbers.

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed5eedULL) { Seed(seed); }

  void Seed(std::uint64_t seed);
  std::uint64_t SeedValue() const { return seed_; }

  // A float in [0, 1]; both ends can be drawn.
  float Value();
  // A float in [min, max]; both ends can be drawn. Works with min > max too.
  float Range(float min, float max);
  // An integer in [min, max); gives min when max <= min.
  int Range(int min, int max);

  // Raw 32 random bits (for deriving other sources, e.g. a worker's own).
  std::uint32_t Next();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 0;
  std::uint64_t seed_ = 0;
};

}  // namespace engine

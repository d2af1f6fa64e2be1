#pragma once

#include <cstdint>

namespace sobremesa::connect4 {

// The uniform draws the Connect Four code needs. The match logic takes one of
// these for its main-thread draws (strength, indicator wander, worker seeds);
// the application passes its own seedable source through an adapter.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;

    // A float in [0, 1]; both ends can come up.
    virtual float Value() = 0;
    // A float in [min, max]; both ends can come up.
    virtual float Range(float min, float max) = 0;
    // An integer in [min, max); min when max <= min.
    virtual std::int32_t Range(std::int32_t min, std::int32_t max) = 0;
};

// A small seeded generator (xoshiro256** seeded through splitmix64). Each
// thread uses its own instance; calls through the concrete type are not
// virtual, which keeps the playout loop cheap.
class Random final : public IRandomSource {
public:
    explicit Random(std::uint64_t seed);

    std::uint64_t NextU64() {
        const std::uint64_t result = Rotl(state[1] * 5u, 7) * 9u;
        const std::uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = Rotl(state[3], 45);
        return result;
    }

    std::uint32_t NextU32() { return static_cast<std::uint32_t>(NextU64() >> 32); }

    float Value() override { return UnitFromBits(NextU32()); }

    float Range(float min, float max) override;

    std::int32_t Range(std::int32_t min, std::int32_t max) override {
        if (max <= min) {
            return min;
        }
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<std::int32_t>(static_cast<std::int64_t>(min) + Below(span));
    }

    // An unbiased integer in [0, bound) for bound >= 1 (multiply-and-shift
    // with rejection of the few values that would bias the result).
    std::uint32_t Below(std::uint32_t bound) {
        std::uint64_t product = static_cast<std::uint64_t>(NextU32()) * bound;
        auto low = static_cast<std::uint32_t>(product);
        if (low < bound) {
            const std::uint32_t threshold = (0u - bound) % bound;
            while (low < threshold) {
                product = static_cast<std::uint64_t>(NextU32()) * bound;
                low = static_cast<std::uint32_t>(product);
            }
        }
        return static_cast<std::uint32_t>(product >> 32);
    }

    // Maps 32 random bits onto [0, 1]: the top 24 bits over 2^24 - 1, so that
    // all-zero bits give exactly 0 and all-one bits exactly 1.
    static float UnitFromBits(std::uint32_t bits) {
        // Division (not multiplication by the reciprocal) is exact at the top end.
        return static_cast<float>(bits >> 8) / 16777215.0f;
    }

private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t state[4];
};

}  // namespace sobremesa::connect4

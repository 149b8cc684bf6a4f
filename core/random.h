#pragma once
// Every random draw of a battle comes from one RandomSource, so that a battle is fixed by its
// seed and the keys typed. Tests use ScriptedRandom to give the draws and check their order.

#include <cstdint>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace kv {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform value r with 0 <= r < 1.
    virtual float next() = 0;
};

// PCG32 (XSH-RR, 64-bit state, the reference multiplier and increment 1442695040888963407),
// turned into a float from its top 24 bits: r = (u >> 8) * 2^-24, so r is exact and below 1.
class Random final : public RandomSource {
public:
    explicit Random(uint64_t seed = 0) { reseed(seed); }
    void reseed(uint64_t seed);
    float next() override;
    uint32_t nextU32();
    uint64_t state() const { return state_; }
    uint64_t draws() const { return draws_; }

private:
    uint64_t state_ = 0;
    uint64_t draws_ = 0;
};

struct RandomExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns the given draws in order; taking one more than scripted throws RandomExhausted.
class ScriptedRandom final : public RandomSource {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<float> draws) : draws_(draws) {}
    explicit ScriptedRandom(std::vector<float> draws) : draws_(std::move(draws)) {}
    void push(float r) { draws_.push_back(r); }
    float next() override;
    size_t used() const { return pos_; }
    size_t remaining() const { return draws_.size() - pos_; }

private:
    std::vector<float> draws_;
    size_t pos_ = 0;
};

// INT(r + v): v rounded down or up at random, up with a probability equal to its fraction.
float fnRandomRound(RandomSource& rnd, float v);
// INT(r * n) + 1: a whole number from 1 to n.
int fnRandInt(RandomSource& rnd, float n);
// Arcsine in degrees through the arctangent, with the factor DEG_PER_RAD; at ABS(x) = 1 exactly it
// gives plus or minus 90 instead of dividing by zero.
float fnArcSinDeg(float x);

}  // namespace kv

/*
 * Steps the PCG generator, serves scripted draws in order, and builds the rounding, dice and
 * arcsine helpers on any RandomSource.
 */
#include "core/random.h"

#include <cmath>
#include <string>

#include "core/geometry.h"

namespace kv {

namespace {
constexpr uint64_t kMul = 6364136223846793005ULL;
constexpr uint64_t kInc = 1442695040888963407ULL;
}  // namespace

void Random::reseed(uint64_t seed) {
    // Seeds as PCG32's reference does: step from zero, add the seed, step again; the draw count
    // then restarts so the setup steps are not counted.
    state_ = 0;
    draws_ = 0;
    nextU32();
    state_ += seed;
    nextU32();
    draws_ = 0;
}

uint32_t Random::nextU32() {
    uint64_t old = state_;
    state_ = old * kMul + kInc;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    ++draws_;
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

float Random::next() {
    // The largest output, 0xFFFFFFFF, gives 16777215/16777216, so 1 is never returned.
    return static_cast<float>(nextU32() >> 8) * (1.0f / 16777216.0f);
}

float ScriptedRandom::next() {
    if (pos_ >= draws_.size())
        throw RandomExhausted("scripted random draws exhausted after " + std::to_string(pos_) +
                              " draws");
    return draws_[pos_++];
}

float fnRandomRound(RandomSource& rnd, float v) {
    float r = rnd.next();
    return std::floor(r + v);
}

int fnRandInt(RandomSource& rnd, float n) {
    float r = rnd.next();
    // With n 6, r 0 gives 1 and r just below 1 gives 6.
    return static_cast<int>(std::floor(r * n)) + 1;
}

float fnArcSinDeg(float x) {
    float d = std::sqrt(std::fabs(1.0f - x * x));
    if (d == 0.0f) return x > 0 ? 90.0f : -90.0f;
    return std::atan(x / d) * DEG_PER_RAD;
}

}  // namespace kv

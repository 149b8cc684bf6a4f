/*
 * Checks the compass helpers and the random helpers. The compass helpers compute a bearing from an
 * offset, with due north reported as 360, fold any angle into the range 0 to 360, and give a range
 * and a relative bearing. The random helpers are checked for the arcsine in degrees, for taking
 * exactly one scripted draw per call, and for a seeded generator that is repeatable, stays in
 * range and keeps its first outputs fixed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/random.h"
#include "core/geometry.h"

using namespace kv;

TEST(Geometry, BearingsOfTheAxesAndDiagonals) {
    // The 1e-3 tolerance is tighter than the 0.0033 offset, so an exact 45 on the diagonals would
    // fail; a zero offset gives 90.
    struct Case { float dx, dy, want; } cases[] = {
        {0, 1, 360}, {1, 0, 90}, {0, -1, 180}, {-1, 0, 270}, {0, 0, 90},
        {1, 1, 45.0033f}, {-1, -1, 225.0033f}, {1, -1, 134.9967f}, {-1, 1, 314.9967f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(bearingOf(c.dx, c.dy), c.want, 1e-3) << c.dx << "," << c.dy;
    EXPECT_EQ(bearingOf(0, 1), 360.0f);  // due north is 360, never 0
}

TEST(Geometry, NormalizeRangeAndRelativeBearing) {
    EXPECT_EQ(normalizeBearing(360), 0.0f);
    // Worked cases: -0.5 gives 359.5, 730.5 minus 720 gives 10.5, and -725 plus 720 gives -5,
    // which wraps to 355.
    EXPECT_FLOAT_EQ(normalizeBearing(-0.5f), 359.5f);
    EXPECT_FLOAT_EQ(normalizeBearing(730.5f), 10.5f);
    EXPECT_FLOAT_EQ(normalizeBearing(-725), 355);
    EXPECT_EQ(normalizeBearing(720), 0.0f);
    float big = normalizeBearing(1e30f);
    EXPECT_TRUE(big >= 0 && big < 360);
    EXPECT_EQ(normalizeBearing(NAN), 0.0f);
    EXPECT_EQ(rangeOf(3, -4), 5.0f);
    // The result is the first bearing minus the second, wrapped: 10 - 350 = -340, which becomes
    // 20, while 350 - 10 = 340.
    EXPECT_FLOAT_EQ(relativeBearing(10, 350), 20);
    EXPECT_FLOAT_EQ(relativeBearing(350, 10), 340);
}

TEST(Random, ArcSineInDegrees) {
    EXPECT_NEAR(fnArcSinDeg(0.5f), 30.0022f, 1e-3);
    // An argument beyond 1 still yields a finite angle rather than an error.
    EXPECT_NEAR(fnArcSinDeg(2), 49.11f, 1e-2);
    EXPECT_EQ(fnArcSinDeg(1), 90.0f);
    EXPECT_EQ(fnArcSinDeg(-1), -90.0f);
    EXPECT_EQ(fnArcSinDeg(0), 0.0f);
}

TEST(Random, HelpersUseOneDrawEach) {
    // The draws are consumed in order. For 2.25 the fraction 0.25 rounds up only when the draw is
    // at least 0.75, so 0.74 gives 2 and 0.75 gives 3. fnRandInt maps 0.0 to 1 and 0.999 to 4.
    // Rounding 0 still uses a draw.
    ScriptedRandom r{0.74f, 0.75f, 0.0f, 0.999f, 0.5f};
    EXPECT_EQ(fnRandomRound(r, 2.25f), 2.0f);  // up only when r >= 0.75
    EXPECT_EQ(fnRandomRound(r, 2.25f), 3.0f);
    EXPECT_EQ(fnRandInt(r, 4), 1);
    EXPECT_EQ(fnRandInt(r, 4), 4);
    EXPECT_EQ(fnRandomRound(r, 0), 0.0f);
    EXPECT_EQ(r.used(), 5u);
    // A sixth draw from five scripted values throws instead of repeating a value.
    EXPECT_THROW(r.next(), RandomExhausted);
}

TEST(Random, SeededGeneratorIsRepeatableAndInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    std::set<int> faces;
    for (int i = 0; i < 10000; ++i) {
        float x = a.next();
        ASSERT_GE(x, 0.0f);
        ASSERT_LT(x, 1.0f);
        ASSERT_EQ(x, b.next());
        differs |= (x != c.next());
        // Truncating x*4 gives faces 0 to 3, and all four must appear in 10000 draws.
        faces.insert(static_cast<int>(x * 4));
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(faces.size(), 4u);
}

TEST(Random, FirstDrawsOfFixedSeedsNeverChange) {
    // Recorded battles and golden runs replay from their seeds: these values are the generator.
    Random one(1);
    for (uint32_t want : {0x54352d7fu, 0x6ac20236u, 0x0768dd4cu, 0x75560a43u})
        EXPECT_EQ(one.nextU32(), want);
    Random seed42(42);  // as r: the top 24 bits over 2^24
    for (float want : {12776827.0f, 7014340.0f, 7518130.0f})
        EXPECT_EQ(seed42.next(), want / 16777216.0f);
}

#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry.h"
#include "sim/movement.h"
#include "sim/shoals.h"
#include "tests/support/headless_game.h"

using namespace kv;

namespace {

struct ShoalTest : ::testing::Test, kvtest::HeadlessGame {
    void SetUp() override {
        display.setMode(ScreenMode::Text);
        s.shipCount = 1;
        Ship& sh = ship();
        sh.name = "Rook";
        sh.flotation = 80;
        sh.maxSpeed = 30;
        sh.speed = 20;
        sh.orderedSpeed = 20;
        sh.turnRate = 30;
    }
    Ship& ship() { return s.ship(1); }
    void addShoal(float x, float y, float r2) {
        ++s.shoalCount;
        const auto k = static_cast<size_t>(s.shoalCount);
        s.shoalX[k] = x;
        s.shoalY[k] = y;
        s.shoalRadiusSquared[k] = r2;
    }
    int beeps() const {
        int n = 0;
        for (const auto& e : backend.events())
            if (e.kind == HeadlessBackend::Event::Kind::Beep) ++n;
        return n;
    }
};

TEST_F(ShoalTest, StrictlyInsideGroundsOnTheEdgeDoesNot) {
    struct Case {
        float x, y;
        bool aground;
    } cases[] = {
        {3, 4, false},      // squared distance 25 = 25: on the edge
        {3, 3.99f, true},
        {0, 0.5f, true},
        {6, 0, false},
        {-4.9f, 0, true},
    };
    for (const auto& c : cases) {
        SetUp();
        s.shoalCount = 0;
        addShoal(0, 0, 25);
        rnd = ScriptedRandom{0.5f};
        ship().x = c.x;
        ship().y = c.y;
        shoalTest(g, 1);
        EXPECT_EQ(ship().flotation == 1000, c.aground) << c.x << "," << c.y;
        EXPECT_EQ(rnd.remaining(), c.aground ? 0u : 1u);
    }
}

TEST_F(ShoalTest, GroundingDamagesStopsAndSetsTheShipOnTheEdge) {
    addShoal(10, 10, 4);
    ship().x = 10;
    ship().y = 11;  // due north of the centre, inside
    ship().damage = 5;
    rnd = ScriptedRandom{0.5f};
    shoalTest(g, 1);
    EXPECT_FLOAT_EQ(ship().damage, 5 + 20 * 1.5f);
    EXPECT_EQ(ship().speed, 0);
    EXPECT_EQ(ship().maxSpeed, 0);
    EXPECT_EQ(ship().flotation, 1000);
    // Due north is bearing 360, and 360 / 57.3 falls a little short of a full circle.
    EXPECT_NEAR(ship().x, 10 + 2 * std::sin(360 / DEG_PER_RAD), 1e-5);
    EXPECT_NEAR(ship().y, 12, 1e-5);
    EXPECT_NE(screenText(display).find("Rook runs aground!"), std::string::npos);
    EXPECT_EQ(beeps(), 1);
}

TEST_F(ShoalTest, OverlappingShoalsTheLowerIndexWins) {
    addShoal(0, 0, 4);    // radius 2
    addShoal(1, 0, 100);  // radius 10, holds the ship and the set-down point as well
    ship().x = 1;
    rnd = ScriptedRandom{0.0f};
    shoalTest(g, 1);
    EXPECT_NEAR(ship().x, 2 * std::sin(90 / DEG_PER_RAD), 1e-5);
    EXPECT_NEAR(rangeOf(ship().x, ship().y), 2, 1e-5);
    EXPECT_EQ(beeps(), 1);  // one grounding, one message
}

TEST_F(ShoalTest, AtTheVeryCentreTheShipIsSetDownDueEast) {
    addShoal(5, 5, 1);
    ship().x = 5;
    ship().y = 5;
    ship().speed = 0;  // stopped: takes no damage, but the draw is still taken
    rnd = ScriptedRandom{0.9f};
    shoalTest(g, 1);
    EXPECT_NEAR(ship().x, 6, 1e-4);
    EXPECT_NEAR(ship().y, 5, 1e-3);
    EXPECT_EQ(ship().damage, 0);
    EXPECT_EQ(ship().flotation, 1000);
}

TEST_F(ShoalTest, SetDownPointIsNeverInsideTheSameCircle) {
    // Flooding can bring a grounded ship below 500 again; it must not ground a second time on
    // the circle it was set down on, whatever the bearing and size.
    for (float r2 : {0.01f, 2.0f, 37.0f, 1000.0f}) {
        for (int bearing = 0; bearing < 360; bearing += 7) {
            SetUp();
            s.shoalCount = 0;
            addShoal(3.3f, -7.1f, r2);
            const float b = static_cast<float>(bearing) / DEG_PER_RAD;
            ship().x = 3.3f + 0.5f * std::sqrt(r2) * std::sin(b);
            ship().y = -7.1f + 0.5f * std::sqrt(r2) * std::cos(b);
            rnd = ScriptedRandom{0.5f};
            shoalTest(g, 1);
            ASSERT_EQ(ship().flotation, 1000);
            ship().flotation = 300;
            shoalTest(g, 1);  // no draw scripted: a second grounding would throw
            EXPECT_EQ(ship().flotation, 300) << r2 << " " << bearing;
        }
    }
}

TEST_F(ShoalTest, SetDownPointNearTheOriginIsOutsideTheCircle) {
    // The edge point lands close to x = 0, where a step of the last binary place is far smaller
    // than the shortfall of the point computed with sines and cosines (found by the soak test).
    const float cx = -1.69465634f, cy = 3.30789184f, r2 = 3.15905714f;
    for (int tenth = 850; tenth < 950; ++tenth) {
        SetUp();
        s.shoalCount = 0;
        addShoal(cx, cy, r2);
        const float b = static_cast<float>(tenth) / 10.0f / DEG_PER_RAD;
        ship().x = cx + 0.9f * std::sqrt(r2) * std::sin(b);
        ship().y = cy + 0.9f * std::sqrt(r2) * std::cos(b);
        rnd = ScriptedRandom{0.5f};
        shoalTest(g, 1);
        const float dx = ship().x - cx, dy = ship().y - cy;
        ASSERT_FALSE(dx * dx + dy * dy < r2) << "bearing " << static_cast<float>(tenth) / 10.0f;
        EXPECT_NEAR(rangeOf(dx, dy), std::sqrt(r2), 1e-5f);
    }
}

TEST_F(ShoalTest, OnlyTheEndOfTheMinuteCounts) {
    // At 60 knots due east from -0.4 the ship passes 0.1 at half time and ends at 0.6.
    addShoal(0.1f, 0, 0.01f);
    ship().x = -0.4f;
    ship().course = 90;
    ship().orderedCourse = 90;
    ship().speed = 60;
    ship().orderedSpeed = 60;
    ship().maxSpeed = 60;
    resolveShipMovement(g);
    EXPECT_NEAR(ship().x, 0.6f, 1e-4);
    EXPECT_EQ(ship().flotation, 80);
}

TEST_F(ShoalTest, NoShoalsOrZeroRadiusNeverGround) {
    shoalTest(g, 1);
    addShoal(0, 0, 0);
    shoalTest(g, 1);
    EXPECT_EQ(ship().flotation, 80);
    EXPECT_EQ(beeps(), 0);
}

}  // namespace

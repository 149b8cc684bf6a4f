#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry.h"
#include "sim/movement.h"
#include "tests/support/headless_game.h"

using namespace kv;

namespace {

struct MovementTest : ::testing::Test, kvtest::HeadlessGame {
    // A ship afloat, steady on course 0 at 0 knots, no torpedoes.
    Ship& addShip(float course = 0, float speed = 0) {
        s.shipCount += 1;
        Ship& sh = s.ship(s.count());
        sh.name = "Ship " + std::to_string(s.count());
        sh.flotation = 100;
        sh.maxSpeed = 30;
        sh.turnRate = 30;
        sh.course = course;
        sh.orderedCourse = course;
        sh.speed = speed;
        sh.orderedSpeed = speed;
        return sh;
    }
};

TEST_F(MovementTest, TurnsByTheShorterWayAndLandsOnTheOrderedCourse) {
    struct Case {
        float course;
        float ordered, turnRate, speed;
        std::vector<float> after;  // course after each minute
    } cases[] = {
        {10, 350, 30, 30, {350}},          // 20 to the left, within one minute's turn
        {10, 350, 10, 30, {0, 350}},       // 10 a minute
        {0, 180, 30, 30, {30, 60}},        // exactly astern: to the right
        {180, 0, 30, 30, {150, 120}},      // exactly astern the other way: to the left
        {100, 200, 20, 7.5f, {110}},       // 20 * SQR(7.5 / 30) = 10
        {0, 90, 10, 20, {8.164966f, 16.329932f}},  // 10 * SQR(20 / 30) a minute, fractions kept
        {350, 359.6f, 30, 30, {359.6f}},   // lands exactly on the ordered course
        {45, 90, 0, 30, {45}},             // rudder destroyed
        {45, 90, 30, 0, {45}},             // stopped: no way on, no turn
    };
    for (const auto& c : cases) {
        s = BattleState{};
        Ship& sh = addShip(c.course, c.speed);
        sh.orderedCourse = c.ordered;
        sh.turnRate = c.turnRate;
        for (size_t m = 0; m < c.after.size(); ++m) {
            resolveShipMovement(g);
            EXPECT_FLOAT_EQ(sh.course, c.after[m]) << "from " << c.course << " to " << c.ordered
                                             << " rate " << c.turnRate << " minute " << m + 1;
        }
    }
}

TEST_F(MovementTest, HalfMinuteOnTheOldCourseAndSpeedThenHalfOnTheNew) {
    Ship& a = addShip(0, 30);
    a.turnRate = 90;
    a.orderedCourse = 90;
    Ship& b = addShip(0, 10);
    b.orderedSpeed = 14;
    resolveShipMovement(g);
    EXPECT_FLOAT_EQ(a.x, 30 * std::sin(90 / DEG_PER_RAD) / 120);
    EXPECT_FLOAT_EQ(a.y, 0.25f + std::cos(90 / DEG_PER_RAD) * 30 / 120);
    EXPECT_FLOAT_EQ(b.x, 0);
    EXPECT_FLOAT_EQ(b.y, 10.0f / 120 + 14.0f / 120);
}

TEST_F(MovementTest, SpeedChangesByFourKnotsAMinuteWithinTheClippedOrder) {
    struct Case {
        float speed, ordered, maxSpeed;
        std::vector<float> after;
        float clippedOrder;
    } cases[] = {
        {10, 30, 30, {14, 18, 22, 26, 30, 30}, 30},
        {28, 30, 30, {30}, 30},
        {30, 30, 20, {26, 22, 20}, 20},  // maximum lowered by damage
        {30, 40, 25, {26, 25}, 25},
        {3, -5, 30, {0}, 0},
        {0, 8, 30, {4, 8}, 8},  // gathers way from a stop
    };
    for (const auto& c : cases) {
        s = BattleState{};
        Ship& sh = addShip(0, c.speed);
        sh.orderedSpeed = c.ordered;
        sh.maxSpeed = c.maxSpeed;
        for (size_t m = 0; m < c.after.size(); ++m) {
            resolveShipMovement(g);
            EXPECT_EQ(sh.speed, c.after[m]) << c.speed << " to " << c.ordered << " minute " << m + 1;
        }
        EXPECT_EQ(sh.orderedSpeed, c.clippedOrder);
    }
}

TEST_F(MovementTest, JammedRudderSwingsWithTheSpeedWhateverTheOrders) {
    struct Case {
        float turnRate, speed, r;
        int16_t course, want;
    } cases[] = {
        {-1, 20, 0.5f, 100, 120},  // to the right, 2 * r * speed
        {-2, 20, 0.5f, 100, 80},   // to the left
        {-1, 30, 0.5f, 350, 20},   // through north
        {-2, 30, 0.25f, 5, 350},
        {-1, 0, 0.9f, 100, 100},   // stopped: no swing, but the draw is taken
    };
    for (const auto& c : cases) {
        s = BattleState{};
        ScriptedRandom r{c.r};
        Game jg{s, con, r};
        Ship& sh = addShip(c.course, c.speed);
        sh.turnRate = c.turnRate;
        sh.orderedCourse = 200;
        resolveShipMovement(jg);
        EXPECT_EQ(sh.course, c.want) << "rate " << c.turnRate << " from " << c.course;
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST_F(MovementTest, ReloadFillsTheTubesAndReturnsTheSurplus) {
    struct Case {
        float r;
        float loaded;
        int reloads;
        float fraction;
    } cases[] = {
        {0.0f, 6, 9, 0},     // 2 * 1 * 0.5 = 1 torpedo: the tubes are just full
        {0.99f, 6, 9, 0},    // 2.98: two move, one goes back, the fraction is dropped
        {0.3f, 6, 9, 0.6f},  // 1.6: one moves and fills the tubes; the fraction is kept
    };
    for (const auto& c : cases) {
        s = BattleState{};
        ScriptedRandom r{c.r};
        Game rg{s, con, r};
        Ship& sh = addShip();
        sh.torpedoes.mounts = 2;
        sh.torpedoes.tubesPerMount = 3;
        sh.torpedoes.loaded = 5;
        sh.torpedoes.reloads = 10;
        sh.torpedoes.reloadRate = 1;
        resolveShipMovement(rg);
        EXPECT_EQ(sh.torpedoes.loaded, c.loaded) << "r " << c.r;
        EXPECT_EQ(sh.torpedoes.reloads, c.reloads) << "r " << c.r;
        EXPECT_FLOAT_EQ(sh.torpedoReload, c.fraction) << "r " << c.r;
    }
}

TEST_F(MovementTest, ReloadFractionCarriesOverAndIsCappedAtTheReloadsLeft) {
    Ship& sh = addShip();
    sh.torpedoes.mounts = 1;
    sh.torpedoes.tubesPerMount = 10;
    sh.torpedoes.reloads = 5;
    sh.torpedoes.reloadRate = 0.4f;
    rnd = ScriptedRandom{0.5f, 0.5f, 0.5f};  // 0.4 a minute
    resolveShipMovement(g);
    resolveShipMovement(g);
    EXPECT_FLOAT_EQ(sh.torpedoReload, 0.8f);
    EXPECT_EQ(sh.torpedoes.loaded, 0);
    resolveShipMovement(g);
    EXPECT_NEAR(sh.torpedoReload, 0.2f, 1e-6);
    EXPECT_EQ(sh.torpedoes.loaded, 1);
    EXPECT_EQ(sh.torpedoes.reloads, 4);

    s = BattleState{};
    Ship& last = addShip();
    last.torpedoes.mounts = 4;
    last.torpedoes.tubesPerMount = 4;
    last.torpedoes.reloads = 1;
    last.torpedoes.reloadRate = 1;
    last.torpedoReload = 0.5f;
    rnd = ScriptedRandom{0.5f};  // 4 more, but only one torpedo is left
    resolveShipMovement(g);
    EXPECT_EQ(last.torpedoes.loaded, 1);
    EXPECT_EQ(last.torpedoes.reloads, 0);
    EXPECT_EQ(last.torpedoReload, 0);
}

TEST_F(MovementTest, NoReloadUnderFireOrWithoutReloadsOrTubes) {
    Ship& fired = addShip();
    fired.detected = -1;
    fired.torpedoReload = 0.5f;
    Ship& empty = addShip();
    empty.torpedoReload = 0.25f;
    Ship& noTubes = addShip();
    for (Ship* sh : {&fired, &empty, &noTubes}) {
        sh->torpedoes.mounts = 2;
        sh->torpedoes.tubesPerMount = 3;
        sh->torpedoes.reloads = 6;
        sh->torpedoes.reloadRate = 1;
    }
    empty.torpedoes.reloads = 0;
    noTubes.torpedoes.tubesPerMount = 0;
    resolveShipMovement(g);  // no draws scripted: none may be taken
    EXPECT_EQ(fired.torpedoReload, 0.5f);  // kept, not added to
    EXPECT_EQ(fired.torpedoes.reloads, 6);
    EXPECT_EQ(empty.torpedoReload, 0.25f);
    EXPECT_EQ(noTubes.torpedoes.loaded, 0);
}

TEST_F(MovementTest, DrawsComeRudderReloadShoalShipByShip) {
    // Ship 1: jammed right, reloading, and ends the minute inside a shoal. Ship 2: reloading.
    Ship& a = addShip(0, 12);
    a.turnRate = -1;
    a.torpedoes = {};
    a.torpedoes.mounts = 1;
    a.torpedoes.tubesPerMount = 4;
    a.torpedoes.reloads = 4;
    a.torpedoes.reloadRate = 1;
    Ship& b = addShip(0, 0);
    b.x = 50;
    b.torpedoes = a.torpedoes;
    s.shoalCount = 1;
    s.shoalX[1] = 0;
    s.shoalY[1] = 0;
    s.shoalRadiusSquared[1] = 1;
    rnd = ScriptedRandom{0.25f, 0.0f, 0.5f, 0.75f};
    resolveShipMovement(g);
    EXPECT_EQ(a.flotation, 1000);
    EXPECT_FLOAT_EQ(a.damage, 12 * 1.5f);              // third draw
    EXPECT_FLOAT_EQ(a.torpedoReload, 0.5f);            // second draw
    EXPECT_FLOAT_EQ(b.torpedoReload, 0.25f);           // fourth draw: 1.25, one torpedo moved
    EXPECT_EQ(b.torpedoes.loaded, 1);
    EXPECT_EQ(rnd.remaining(), 0u);
    // The rudder swung the ship by 2 * 0.25 * 12 = 6 degrees (first draw) before it grounded.
    EXPECT_EQ(a.course, 6);
}

TEST_F(MovementTest, AgroundAndSunkShipsStayPut) {
    Ship& aground = addShip(90, 0);
    aground.flotation = 1000;
    aground.maxSpeed = 0;
    aground.orderedSpeed = 12;
    aground.orderedCourse = 180;
    aground.torpedoes.mounts = 1;
    aground.torpedoes.tubesPerMount = 2;
    aground.torpedoes.reloads = 2;
    aground.torpedoes.reloadRate = 1;
    Ship& sunk = addShip(90, 20);
    sunk.flotation = 0;
    sunk.x = 10;
    // Both lie inside a shoal: the aground ship is no longer tested, a wreck does not ground.
    s.shoalCount = 1;
    s.shoalRadiusSquared[1] = 400;
    rnd = ScriptedRandom{0.5f};  // the aground ship's reload
    resolveShipMovement(g);
    EXPECT_EQ(aground.orderedSpeed, 0);
    EXPECT_EQ(aground.x, 0);
    EXPECT_EQ(aground.y, 0);
    EXPECT_EQ(aground.course, 90);
    EXPECT_EQ(aground.torpedoes.loaded, 1);
    EXPECT_EQ(sunk.x, 10);
    EXPECT_EQ(sunk.speed, 20);
    EXPECT_EQ(sunk.flotation, 0);
}

}  // namespace

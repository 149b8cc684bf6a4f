// The computer opponent: target choice, gunfire, torpedo attack, steering and shoal avoidance,
// each from a crafted position with scripted draws (a draw more than scripted throws).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "combat/gun_orders.h"
#include "core/geometry.h"
#include "sim/computer.h"
#include "tests/sim/computer_battle.h"
#include "tests/support/headless_game.h"

namespace kvtest {
namespace {

using namespace kv;

// Ship 1, "Raven", is the computer's (side 1) at the origin heading north at 20 knots, with no
// guns and no torpedoes until a test gives it some. Enemies are added in sight.
class ComputerTest : public ::testing::Test, public HeadlessGame {
protected:
    void SetUp() override {
        startComputerBattle(*this);
        Ship& me = addShip("Raven", 1);
        me.length = 500;
        me.beam = 50;
        me.maxSpeed = 30;
        me.speed = 20;
        me.orderedSpeed = 10;
        me.orderedCourse = 0;
        me.damageFactor = 1;
        me.radar = 3;
    }
    Ship& me() { return s.ship(1); }

    // An enemy in sight at a bearing and range from the origin, stopped unless the test moves it.
    Ship& enemy(const std::string& name, float bearing, float range) {
        Ship& e = addShip(name, 0, range * std::sin(bearing / 57.29578f),
                          range * std::cos(bearing / 57.29578f));
        e.length = 600;
        e.beam = 60;
        e.maxSpeed = 30;
        e.damageFactor = 1;
        e.detected = 1;
        return e;
    }

    // One gun firing one shell a minute, trained from left to right.
    void arm(int group, float left, float right, float maxRange = 15) {
        TurretGroup& t = me().guns[static_cast<size_t>(group)];
        t.turrets = 1;
        t.gunsPerTurret = 1;
        t.rateOfFire = 1;
        t.ammunition = 10;
        t.calibre = 6;
        t.maxRange = maxRange;
        t.trainLeft = left;
        t.trainRight = right;
    }

    // The draws of a turn in which the armed groups fire one shell each, a miss at 5 miles or
    // more: the shell count of each group, each followed by its salvo's draw when it fires.
    void scriptGunTurn(int firingGroups) {
        for (int k = 0; k < 4 + firingGroups; ++k) rnd.push(0.6f);
    }
};

// ---- gunfire and the choice of targets ----

TEST_F(ComputerTest, TargetChoice) {
    struct Enemy {
        float bearing, range;
        int16_t detected;
        float damage, flotation;
    };
    struct Case {
        const char* what;
        int group;
        float left, right;
        std::vector<Enemy> enemies;
        int fired;  // ship fired at, 0 = none
    };
    const Case cases[] = {
        {"fresh before nearest, fwd", 1, 210, 150, {{10, 5, -1, 0, 30}, {20, 8, 1, 0, 30}}, 3},
        {"fresh before nearest, aft", 2, 30, 330, {{170, 5, -1, 0, 30}, {190, 8, 1, 0, 30}}, 3},
        {"nearest for a side group", 3, 0, 150, {{10, 5, -1, 0, 30}, {20, 8, 1, 0, 30}}, 2},
        {"wreck aground skipped", 3, 0, 150, {{10, 5, 1, 110, 1000}, {20, 8, 1, 0, 30}}, 3},
        {"aground but in action", 3, 0, 150, {{10, 5, 1, 50, 1000}, {20, 8, 1, 0, 30}}, 2},
        {"crippled, fired on: passed", 3, 0, 150, {{10, 5, -1, 110, 30}, {20, 8, -1, 0, 30}}, 3},
        {"crippled, not fired on", 3, 0, 150, {{10, 5, 1, 110, 30}, {20, 8, 1, 0, 30}}, 2},
        {"radar contact ignored", 1, 210, 150, {{10, 5, 2, 0, 30}}, 0},
        {"fwd arc 210/150: 355", 1, 210, 150, {{355, 5, 1, 0, 30}}, 2},
        {"fwd arc 210/150: 149", 1, 210, 150, {{149, 5, 1, 0, 30}}, 2},
        {"fwd arc 210/150: 211", 1, 210, 150, {{211, 5, 1, 0, 30}}, 2},
        {"fwd arc 210/150: 180", 1, 210, 150, {{180, 5, 1, 0, 30}}, 0},
        {"side arc 30/150: 90", 3, 30, 150, {{90, 5, 1, 0, 30}}, 2},
        {"side arc 30/150: 20", 3, 30, 150, {{20, 5, 1, 0, 30}}, 0},
        {"side arc 30/150: 151", 3, 30, 150, {{151, 5, 1, 0, 30}}, 0},
        {"beyond range", 1, 210, 150, {{10, 16, 1, 0, 30}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        arm(c.group, c.left, c.right);
        for (const Enemy& e : c.enemies) {
            Ship& sh = enemy("E", e.bearing, e.range);
            sh.detected = e.detected;
            sh.damage = e.damage;
            sh.flotation = e.flotation;
        }
        scriptGunTurn(c.fired != 0 ? 1 : 0);
        computerShipTurn(g, 1);
        EXPECT_EQ(rnd.remaining(), 0u);
        const TurretGroup& grp = me().guns[static_cast<size_t>(c.group)];
        if (c.fired == 0) {
            EXPECT_EQ(grp.ammunition, 10);
        } else {
            EXPECT_EQ(s.targetShip, c.fired);
            EXPECT_EQ(s.ship(c.fired).detected, -1);
            EXPECT_EQ(grp.ammunition, 9);
            EXPECT_EQ(grp.rateOfFire, 1.0f);  // the computer leaves its groups unmarked
        }
    }
}

TEST_F(ComputerTest, LaterGroupsAimWithHalfTheChanceAtAShipAlreadyFiredOn) {
    arm(1, 210, 150);
    arm(3, 0, 180);
    Ship& e = enemy("Target", 30, 5);
    con.print("Before");
    scriptGunTurn(2);
    computerShipTurn(g, 1);
    EXPECT_EQ(e.detected, -1);
    EXPECT_EQ(me().guns[1].ammunition, 9);
    EXPECT_EQ(me().guns[3].ammunition, 9);
    e.detected = 1;
    const float fresh = salvoHitChance(s, 1, 2, e.aiRange);
    EXPECT_FLOAT_EQ(s.salvo.hitChance * 2, fresh);
    EXPECT_EQ(s.currentShip, 1);
    EXPECT_EQ(screenText(display).find("Firing on"), std::string::npos);
    EXPECT_NE(screenText(display).find("Before"), std::string::npos);  // not cleared: came after a computer turn
}

TEST_F(ComputerTest, EachGroupDrawsItsShellsJustBeforeItsSalvo) {
    arm(1, 210, 150);
    arm(3, 0, 150);
    me().guns[1].rateOfFire = 1.5f;
    me().guns[3].rateOfFire = 1.5f;
    enemy("Target", 30, 8);
    for (float r : {0.6f,         // group 1: 1.5 + 0.6, two shells
                    0.95f, 0.9f,  // its salvo: two misses
                    0.3f,         // group 2: no guns
                    0.1f,         // group 3: 1.5 + 0.1, one shell
                    0.97f,        // its salvo: a miss
                    0.4f})        // group 4: no guns
        rnd.push(r);
    computerShipTurn(g, 1);
    EXPECT_EQ(rnd.remaining(), 0u);
    EXPECT_EQ(me().guns[1].ammunition, 8);
    EXPECT_EQ(me().guns[3].ammunition, 9);
}

TEST_F(ComputerTest, SteersForTheFreshTargetBeforeANearerOneFiredOn) {
    arm(3, 0, 359);
    Ship& nearer = enemy("Nearer", 90, 3);
    nearer.detected = -1;
    enemy("Fresh", 300, 6);
    scriptGunTurn(1);
    computerShipTurn(g, 1);
    EXPECT_EQ(s.targetShip, 2);  // the side group fires at the nearest
    EXPECT_NEAR(me().orderedCourse, 300, 0.01);
}

TEST_F(ComputerTest, FirstTurnAfterAHumanClearsTheScreen) {
    s.computerJustMoved = 0;
    s.lastOrderedShip = 5;
    con.print("Human ship's orders");
    scriptGunTurn(0);
    computerShipTurn(g, 1);
    EXPECT_EQ(screenText(display).find("Human"), std::string::npos);
    EXPECT_EQ(s.computerJustMoved, 1.0f);
    EXPECT_EQ(s.lastOrderedShip, 1);
    EXPECT_EQ(me().orderedSpeed, 30.0f);  // full speed, no target to steer for
    EXPECT_EQ(me().orderedCourse, 0.0f);
}

// ---- steering ----

TEST_F(ComputerTest, SteeringByDamage) {
    struct Case {
        const char* what;
        float damage;
        bool aftTurrets, evading;
        float course;
    };
    // The target lies due east, steering north at 10 knots: the lead is arcsin(-0.5), -30.
    const float lead = -30.0022f;
    const Case cases[] = {
        {"damage 80: away", 80, false, false, 270},
        {"damage 60: away with lead", 60, false, false, 90 + lead + 180},
        {"damage 75: away with lead", 75, false, false, 90 + lead + 180},
        {"damage 72: away with lead", 72, false, false, 90 + lead + 180},
        {"damage 40: toward with lead", 40, false, false, 90 + lead},
        {"lead widened for the aft turrets", 40, true, false, 90 - 35},
        {"evading torpedoes: course kept", 40, false, true, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        arm(1, 210, 150, 1);  // has shells, but the target is out of its range
        if (c.aftTurrets) {
            arm(2, 30, 330);
            me().guns[2].ammunition = 0;  // takes no part in the choice
        }
        me().damage = c.damage;
        me().orderedCourse = 123;
        me().evadingTorpedoes = c.evading ? 1 : 0;
        Ship& e = enemy("Target", 90, 5);
        e.speed = 10;
        e.course = 0;
        scriptGunTurn(0);
        computerShipTurn(g, 1);
        EXPECT_NEAR(me().orderedCourse, c.course, 0.01);
        EXPECT_EQ(me().orderedSpeed, 30.0f);
        EXPECT_EQ(me().evadingTorpedoes, 0);
    }
}

TEST_F(ComputerTest, NoSteeringWhileAvoidingAShoalOrWithAHugeDamageFactor) {
    for (int k = 0; k < 2; ++k) {
        SetUp();
        arm(1, 210, 150);
        enemy("Target", 90, 5);
        if (k == 0) me().aiShoalTurns = 2;
        else me().damageFactor = 501;
        scriptGunTurn(1);
        computerShipTurn(g, 1);
        EXPECT_EQ(me().orderedCourse, 0.0f);
        EXPECT_EQ(me().aiShoalTurns, k == 0 ? 1.0f : 0.0f);
    }
}

// ---- torpedoes ----

class ComputerTorpedoTest : public ComputerTest {
protected:
    void SetUp() override {
        ComputerTest::SetUp();
        fitTorpedoes(me());
    }
    const TorpedoSpread& spread(int k) const { return s.spreads[static_cast<size_t>(k)]; }
};

TEST_F(ComputerTorpedoTest, StoppedTargetGetsItsFlotationWorthOnOneTrack) {
    for (float loaded : {20.0f, 8.0f}) {
        SetUp();
        me().torpedoes.loaded = loaded;
        Ship& e = enemy("Hulk", 90, 3);
        e.maxSpeed = 0;
        e.flotation = 12.3f;
        scriptGunTurn(0);
        computerShipTurn(g, 1);
        const TorpedoSpread& sp = spread(1);
        const float n = loaded == 20 ? 12 : 8;
        EXPECT_NEAR(sp.countAndDiameter, n + 0.21f, 1e-5);
        EXPECT_EQ(sp.spreadAngle, 0.0f);
        EXPECT_EQ(me().torpedoes.loaded, loaded - n);
        // Neither high nor low speed: 36 knots for 10 minutes, kept in the battery.
        EXPECT_EQ(sp.speed, 36.0f);
        EXPECT_EQ(me().torpedoes.highSpeed, 36.0f);
        EXPECT_EQ(me().torpedoes.highRun, 10.0f);
        EXPECT_EQ(sp.endTime, 17.0f);
        EXPECT_EQ(sp.launchTime, 7.0f);
        EXPECT_EQ(sp.target, 2.0f);
        EXPECT_NEAR(sp.course, 90, 0.01);
        EXPECT_NEAR(sp.bearing, 270, 0.01);
        EXPECT_NEAR(sp.timeToTarget, 5, 0.001);
        EXPECT_NEAR(sp.range, 3, 1e-5);
        EXPECT_EQ(sp.warhead, 700.0f);
        EXPECT_EQ(spread(2).countAndDiameter, 0.0f);  // one spread a turn
    }
}

TEST_F(ComputerTorpedoTest, CrossingTargetGetsALeadAndASpread) {
    // The aim does not depend on the firing ship's own course.
    for (float ownCourse : {0.0f, 60.0f}) {
        SCOPED_TRACE(ownCourse);
        SetUp();
        me().course = ownCourse;
        Ship& e = enemy("Runner", 0, 5);
        e.speed = 18;
        e.course = 90;
        me().torpedoes.lowSpeed = 40;  // no high speed: the low one is taken
        me().torpedoes.lowRun = 12;
        scriptGunTurn(0);
        computerShipTurn(g, 1);
        const TorpedoSpread& sp = spread(1);
        EXPECT_NEAR(sp.countAndDiameter, 6.21f, 1e-5);
        EXPECT_EQ(sp.speed, 40.0f);
        EXPECT_EQ(me().torpedoes.highRun, 12.0f);
        // Lead arcsin(18/40) ahead of the target; closing 40 cos(lead); track angle 90 + lead.
        const float lead = std::atan(0.45f / std::sqrt(1 - 0.45f * 0.45f)) * 57.3f;
        EXPECT_NEAR(sp.course, lead, 0.01);
        const float closing = std::cos(lead / 57.3f) * 40;
        EXPECT_NEAR(sp.timeToTarget, 5 / closing * 60, 0.01);
        const float presented = 60 + 540 * std::abs(std::sin((90 + lead) / 57.3f));
        EXPECT_NEAR(sp.spreadAngle, presented / ((5 / closing * 60 + 0.5f) * 40) * 0.6f, 1e-3);
        EXPECT_EQ(me().torpedoes.loaded, 2.0f);
    }
}

TEST_F(ComputerTorpedoTest, TargetChoice) {
    struct Case {
        const char* what;
        float firstSpeed, firstRange, firstFlotation, firstFactor;
        float secondSpeed, secondRange;
        int target;
    };
    // Both the same length; the value is the length over the root of speed times range, plus 1.
    const Case cases[] = {
        {"stopped at 4 before 1 knot at 1", 0, 4, 30, 1, 1, 1, 2},
        {"aground is no target", 0, 4, 1000, 1, 1, 1, 3},
        {"damage factor 0 is no target", 0, 4, 30, 0, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Ship& first = enemy("First", 90, c.firstRange);
        first.flotation = c.firstFlotation;
        first.damageFactor = c.firstFactor;
        first.speed = c.firstSpeed;
        Ship& second = enemy("Second", 0, c.secondRange);
        second.speed = c.secondSpeed;
        second.course = 0;  // running straight away, slower than the torpedoes
        scriptGunTurn(0);
        computerShipTurn(g, 1);
        EXPECT_EQ(spread(1).target, static_cast<float>(c.target));
    }
}

TEST_F(ComputerTorpedoTest, UnreachableTargetsAreDroppedForTheNextBest) {
    struct Case {
        const char* what;
        float speed, course, range;
        float highRun;
    };
    // The first enemy is the better target (stopped is best; these are near); the second is a
    // stopped ship 4 miles west that is fired at instead.
    const Case cases[] = {
        {"running away as fast as the torpedoes", 36, 0, 2, 10},
        {"running away faster than the torpedoes", 45, 0, 2, 10},
        {"crossing faster than the torpedoes", 40, 90, 2, 10},
        {"crossing as fast as the torpedoes: arcsine of 1", 36, 90, 2, 10},
        {"beyond visibility", 0, 0, 21, 60},
        {"beyond the run", 0, 0, 3.5f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        me().torpedoes.highSpeed = 36;
        me().torpedoes.highRun = c.highRun;
        Ship& first = enemy("First", 0, c.range);
        first.speed = c.speed;
        first.course = c.course;
        first.length = 100000;  // worth more than the second whatever its speed and range
        enemy("Second", 270, 1);
        scriptGunTurn(0);
        computerShipTurn(g, 1);
        EXPECT_EQ(spread(1).target, 3.0f);
        EXPECT_EQ(first.aiRange, 100.0f);
    }
}

TEST_F(ComputerTorpedoTest, CoveredTargetIsSkippedAndHeavyShipsAreRarelyChosen) {
    enemy("Covered", 90, 2);
    enemy("Heavy", 180, 2).damageFactor = 60;
    enemy("Other", 270, 4);
    TorpedoSpread running;
    running.countAndDiameter = 4.21f;
    running.target = 2;
    running.missDistance = -0.1f;
    running.timeToTarget = 2;
    s.spreads[1] = running;
    scriptGunTurn(0);
    rnd.push(0.5f);  // the heavy ship is passed over, then (after "Covered" is dropped) ...
    rnd.push(0.2f);  // ... chosen
    computerShipTurn(g, 1);
    EXPECT_EQ(rnd.remaining(), 0u);
    EXPECT_EQ(spread(2).target, 3.0f);

    // Past its closest approach, or missing far on the other side, the running spread no longer
    // covers its target.
    for (const auto& [time, miss] : {std::pair{-0.5f, -0.1f}, std::pair{2.0f, -0.5f}}) {
        SetUp();
        enemy("Covered", 90, 2);
        s.spreads[1] = running;
        s.spreads[1].timeToTarget = time;
        s.spreads[1].missDistance = miss;
        scriptGunTurn(0);
        computerShipTurn(g, 1);
        EXPECT_EQ(spread(2).target, 2.0f);
    }

    // A heavy ship is considered only when the draw is 0.2 or less.
    SetUp();
    enemy("Heavy", 180, 2).damageFactor = 60;
    enemy("Other", 270, 4);
    scriptGunTurn(0);
    rnd.push(0.22f);
    computerShipTurn(g, 1);
    EXPECT_EQ(rnd.remaining(), 0u);
    EXPECT_EQ(spread(1).target, 3.0f);
}

TEST_F(ComputerTorpedoTest, NoSpreadWithoutAFreeSlotOrAnythingLoaded) {
    for (int k = 0; k < 2; ++k) {
        SetUp();
        enemy("Target", 90, 2);
        if (k == 0)
            for (int i = 1; i <= MAX_SPREADS; ++i) s.spreads[static_cast<size_t>(i)].countAndDiameter = 0.5f;
        else
            me().torpedoes.loaded = 0;
        scriptGunTurn(0);
        computerShipTurn(g, 1);
        EXPECT_EQ(spread(1).countAndDiameter, k == 0 ? 0.5f : 0.0f);
        EXPECT_EQ(me().torpedoes.loaded, k == 0 ? 8.0f : 0.0f);
    }
}

// ---- shoals and surprise ----

TEST_F(ComputerTest, ShoalAvoidance) {
    struct Case {
        float ordered;
        float shoalX;  // centre due east (bearing 90), radius 1
        float course, turns;
    };
    const Case cases[] = {
        {100, 2, 210, 2},    // a1 130, a2 110: to the shoal bearing + 120
        {90, 2, 210, 2},     // dead ahead: both 120, turns right
        {330, 2, 330, 2},    // e = 240: a1 = 360 - 360 = 0, the course stays but the turns are set
        {210, 2, 210, 2},    // e = 120 is not yet away
        {211, 2, 211, 0},    // e = 121: already pointing away
        {60, 2.3f, 330, 2},  // edge 1.3 miles off: a1 90, a2 150
        {60, 2.4f, 60, 0},   // edge 1.4 miles off: too far
        {0, -2, 30, 2},      // shoal west (270): a1 150, a2 360 - 390 = -30: to 270 + 120
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ordered) + " shoal at x " + std::to_string(c.shoalX));
        SetUp();
        s.shoalCount = 2;
        s.shoalX[1] = c.shoalX;
        s.shoalRadiusSquared[1] = 1;
        s.shoalX[2] = 30;  // far off
        s.shoalRadiusSquared[2] = 4;
        me().orderedCourse = c.ordered;
        avoidShoals(s, 1);
        EXPECT_NEAR(me().orderedCourse, c.course, 1e-3);
        EXPECT_EQ(me().aiShoalTurns, c.turns);
    }
}

TEST_F(ComputerTest, SurpriseOnlyAvoidsShoals) {
    s.surpriseMinutes = 2;
    s.computerJustMoved = 0;
    arm(1, 210, 150);
    me().torpedoes.loaded = 8;
    enemy("Target", 0, 6);
    s.shoalCount = 1;
    s.shoalX[1] = 2;
    s.shoalRadiusSquared[1] = 1;
    me().orderedCourse = 90;
    con.print("Human ship's orders");
    computerShipTurn(g, 1);  // no draws scripted: any would throw
    EXPECT_EQ(me().orderedCourse, 210.0f);
    EXPECT_EQ(me().aiShoalTurns, 2.0f);
    EXPECT_EQ(me().orderedSpeed, 10.0f);
    EXPECT_EQ(me().guns[1].ammunition, 10);
    EXPECT_EQ(s.spreads[1].countAndDiameter, 0.0f);
    EXPECT_EQ(s.computerJustMoved, 0.0f);
    EXPECT_NE(screenText(display).find("Human"), std::string::npos);
    // The next, unsurprised turn counts the avoidance down instead of steering for the target.
    s.surpriseMinutes = 0;
    s.shoalCount = 0;
    me().torpedoes.loaded = 0;
    scriptGunTurn(1);
    computerShipTurn(g, 1);
    EXPECT_EQ(me().orderedCourse, 210.0f);
    EXPECT_EQ(me().aiShoalTurns, 1.0f);
}

}  // namespace
}  // namespace kvtest

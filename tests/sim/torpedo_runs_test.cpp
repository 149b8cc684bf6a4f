// Torpedo spreads in the water: the run, the hit test, the hits and their effects, and the ways a
// spread leaves the water. Draws are scripted; every test ends with all of them taken.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sim/torpedo_runs.h"
#include "screen/layout.h"
#include "tests/support/headless_game.h"
#include "tests/support/turret_group.h"

using namespace kv;

namespace {

struct TorpedoRuns : ::testing::Test, kvtest::HeadlessGame {
    void SetUp() override {
        newBattle(2);
        con.setFast(true);
        s.battleTime = 3;
        s.shipCount = 0;
        addShip("Firer", 0, 0, -20);  // ship 1, far out of the way
    }
    // A stopped single ship of side 1, 600 feet long and 60 wide, steering `course`.
    Ship& victim(const std::string& name, float x, float y, float course = 90) {
        s.ship(s.count() + 1) = Ship{};
        Ship& sh = addShip(name, 1, x, y);
        sh.length = 600;
        sh.beam = 60;
        sh.course = course;
        sh.orderedCourse = course;
        sh.maxSpeed = 30;
        sh.turnRate = 20;
        sh.damageFactor = 1;
        sh.flotation = 30;
        for (int k = 1; k <= GUN_GROUPS; ++k) sh.guns[static_cast<size_t>(k)] = kvtest::makeGroup(3, 0, 0);
        sh.torpedoes.loaded = 4;
        return sh;
    }
    // Spread 1: at the origin running north at 45 knots, launched two minutes ago (this is its
    // third minute in the water), with 700-pound warheads.
    TorpedoSpread& spread(float countAndDiameter, float angle, int target) {
        TorpedoSpread& sp = s.spreads[1];
        sp = TorpedoSpread{};
        sp.countAndDiameter = countAndDiameter;
        sp.spreadAngle = angle;
        sp.speed = 45;
        sp.course = 0;
        sp.target = static_cast<float>(target);
        sp.launchTime = s.battleTime - 2;
        sp.endTime = s.battleTime + 10;
        sp.warhead = 700;
        return sp;
    }
    void script(std::initializer_list<float> rs) {
        for (float r : rs) rnd.push(r);
    }
    // Lines printed, blank ones left out.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::string text = screenText(display) + "\n";
        for (size_t p = 0, e; (e = text.find('\n', p)) != std::string::npos; p = e + 1)
            if (e > p) out.push_back(text.substr(p, e - p));
        return out;
    }
    int tones(int hz) const {
        int n = 0;
        for (const auto& e : backend.events())
            if (e.kind == HeadlessBackend::Event::Kind::Tone && e.a == hz) ++n;
        return n;
    }
};

// The spread reaches y = 0.75 this minute; a stopped ship at y = 0.5 had its closest approach
// 20 seconds ago (tc = -1/3), at a miss equal to its x.
constexpr float kPassedY = 0.5f;

TEST_F(TorpedoRuns, SpreadWidthAndMissLimitOfTheWorkedExample) {
    // Six torpedoes at 45 knots, 2 degrees apart, third minute: 2356 feet wide; a ship presenting
    // 600 feet is hit within 300 + 1178 = 1478 feet, by INT(u2 + 600 / 472) torpedoes.
    struct Case { float missFeet, u2; int hits; } cases[] = {
        {1470, 0.5f, 1}, {-1470, 0.8f, 2}, {1490, 0, 0},
    };
    for (const auto& c : cases) {
        s.shipCount = 1;
        Ship& sh = victim("Target", c.missFeet / 6000, kPassedY);
        sh.beam = 600;  // 600 feet whichever way it lies
        TorpedoSpread& sp = spread(6.21f, 2, 2);
        if (c.hits > 0) script({0, c.u2});
        else script({0});
        for (int h = 0; h < c.hits; ++h) script({0.05f});  // duds
        runTorpedoPhase(g);
        EXPECT_NEAR(sp.countAndDiameter, 6.21f - static_cast<float>(c.hits), 1e-4) << c.missFeet;
        EXPECT_NEAR(sp.missDistance * 6000, c.missFeet, 0.5) << c.missFeet;
        EXPECT_NEAR(sp.timeToTarget, -1.0f / 3, 1e-4);
        EXPECT_EQ(rnd.remaining(), 0u) << c.missFeet;
        EXPECT_EQ(s.torpedoesRunning, -1);
    }
}

TEST_F(TorpedoRuns, PresentedLengthSpreadAngleZeroAndAMissedHitTest) {
    // A spread with no angle has no width: it hits only within half the presented length, but
    // then with every torpedo it has. End-on (course 0, along the track) a ship presents its beam
    // of 60 feet, broadside its length of 600.
    struct Case { const char* what; float course, missFeet; int hits; } cases[] = {
        {"broadside, 200 feet", 90, 200, 4},
        {"end-on, 200 feet", 0, 200, 0},
        {"end-on, 25 feet", 0, 25, 4},
    };
    for (const auto& c : cases) {
        s.shipCount = 1;
        con.cls();
        victim("Target", c.missFeet / 6000, kPassedY, c.course);
        TorpedoSpread& sp = spread(4.21f, 0, 2);
        script({0});
        if (c.hits > 0) script({0, 0.05f, 0.05f, 0.05f, 0.05f});
        runTorpedoPhase(g);
        EXPECT_EQ(sp.countAndDiameter, c.hits > 0 ? 0.0f : 4.21f) << c.what;
        EXPECT_EQ(rnd.remaining(), 0u) << c.what;
    }
    // Within the width, but the hits draw comes out at none: a ship presenting 60 feet to a
    // spread whose torpedoes are 471 feet apart in its third minute.
    s.shipCount = 1;
    con.cls();
    victim("Target", 0, kPassedY).length = 60;
    spread(3.21f, 2, 2);
    script({0, 0.8f});  // INT(0.8 + 60 / 472)
    runTorpedoPhase(g);
    EXPECT_EQ(lines(), std::vector<std::string>{"Torpedo wakes miss Target"});
    EXPECT_NEAR(s.spreads[1].countAndDiameter, 3.21f, 1e-6);
    EXPECT_EQ(rnd.remaining(), 0u);
}

// One torpedo that goes off on a stopped ship with flotation 30, maxSpeed 30, turnRate 20,
// damageFactor 1: dp = 700 * (0.5 + 0.5) / 140 = 5, fl = 0.5 + 0.5 = 1, then the cascade.
TEST_F(TorpedoRuns, HitEffectsOfTheCascadeForOneShipAndForAGroup) {
    const float flood1 = std::sqrt(29.0f / 30.0f);  // maxSpeed after flooding by 1
    struct Case {
        const char* what;
        float n;
        std::vector<float> cascade;  // the effect's draws, then those of a lost ship
        std::vector<std::string> said;
        float maxSpeed, turnRate, damage, damageFactor, flotation, ships;
        std::function<void(Ship&)> prepare;
        bool lost = false;
    } cases[] = {
        {"engine room", 1, {0.1f}, {"Engine room flooded"}, 24 * flood1, 20, 5, 1, 29, 1, {}},
        {"engine room, group", 2, {0.1f}, {"Engine room flooded"}, 27 * std::sqrt(29.0f / 30), 20, 5, 1, 29, 2, {}},
        {"rudder mechanism", 1, {0.2f, 0.1f, 0.25f}, {"Rudder mechanism damaged"}, 30 * flood1, 15, 5, 1, 29, 1, {}},
        {"rudder mechanism, group", 2, {0.2f, 0.1f, 0.5f}, {"Rudder mechanism damaged"}, 30 * flood1, 15, 5, 1, 29, 2, {}},
        {"nothing", 1, {0.2f, 0.2f, 0.6f}, {}, 30 * flood1, 20, 5, 1, 29, 1, {}},
        {"boiler room", 1, {0.2f, 0.2f, 0.7f, 0.2f}, {"Boiler room flooded"}, 18 * flood1, 20, 5, 1, 29, 1, {}},
        {"rudder destroyed", 1, {0.2f, 0.2f, 0.7f, 0.3f, 0.3f}, {"Rudder Destroyed"}, 30 * flood1, 0, 5, 1, 29, 1, {}},
        // Magazine of group 1 (fnRandInt(4) = 1): 1 * 2700 * 0.5 * 300 / (2 * 3600) = 56.25.
        {"magazine", 1, {0.2f, 0.2f, 0.7f, 0.3f, 0.5f, 0.1f, 0.0f, 0.5f}, {"Magazine Explodes"},
         30 * flood1, 20, 61.25f, 1, 29, 1, {}},
        {"magazine, group", 2, {0.2f, 0.2f, 0.7f, 0.3f, 0.3f, 0.1f, 0.0f, 0.5f}, {"Magazine Explodes"},
         30 * flood1, 20, 33.125f, 1, 29, 2, {}},
        {"magazine, ship explodes", 1, {0.2f, 0.2f, 0.7f, 0.3f, 0.5f, 0.1f, 0.0f, 0.5f},
         {"Magazine Explodes", "Ship Explodes"}, 30 * flood1, 20, 121.25f, 1, 29, 1,
         [](Ship& sh) { sh.damage = 60; }},
        {"magazine costs the group a ship", 2,
         {0.2f, 0.2f, 0.7f, 0.3f, 0.3f, 0.1f, 0.0f, 0.5f},
         {"Magazine Explodes", "Ship sinks!"}, 30, 20, 65, 1, 15, 1, [](Ship& sh) { sh.damage = 60; }, true},
        {"no magazine left: keel", 1, {0.2f, 0.2f, 0.7f, 0.3f, 0.5f, 0.1f, 0.0f}, {"Ship's keel broken"},
         30 * flood1, 20, 52.5f, 2, 29, 1, [](Ship& sh) { sh.guns[1].magazines = 0; }},
        {"empty magazine: keel", 1, {0.2f, 0.2f, 0.7f, 0.3f, 0.5f, 0.1f, 0.0f, 0.5f}, {"Ship's keel broken"},
         30 * flood1, 20, 52.5f, 2, 29, 1, [](Ship& sh) { sh.guns[1].ammunition = 0; }},
        {"major flooding", 1, {0.2f, 0.2f, 0.7f, 0.3f, 0.5f, 0.3f, 0.4f, 0.5f}, {"Major flooding occurs"},
         30 * std::sqrt(28.0f / 30), 20, 5, 1, 28, 1, {}},
        {"keel", 1, {0.2f, 0.2f, 0.7f, 0.3f, 0.5f, 0.3f, 0.6f}, {"Ship's keel broken"}, 30 * flood1, 20, 52.5f, 2, 29, 1, {}},
        // A group never loses its rudder to a torpedo: that share passes to the later rows.
        {"keel costs the group a ship", 2,
         {0.2f, 0.2f, 0.7f, 0.3f, 0.1f, 0.3f, 0.6f},
         {"Ship's keel broken", "Ship sinks!"}, 30, 20, 5, 1, 15, 1, {}, true},
        // Before any effect: the group cannot take 5 points with (100 - 90) / 3 left per ship.
        {"group loss first", 3, {}, {"Ship sinks!"}, 30, 20, 90, 1, 20, 2,
         [](Ship& sh) { sh.damage = 90; }, true},
        // Undamaged, but 2 flotation points for 3 ships is less than the 1 that floods.
        {"group loss by flotation", 3, {}, {"Ship sinks!"}, 30, 20, 0, 1, 2.0f * 2 / 3, 2,
         [](Ship& sh) { sh.flotation = 2; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.shipCount = 1;
        con.cls();
        backend.clearEvents();
        Ship& sh = victim("Target", 0, kPassedY);
        sh.shipsInGroup = c.n;
        if (c.prepare) c.prepare(sh);
        sh.length = 60;  // presents 60 feet to torpedoes 471 feet apart: INT(0.9 + 60 / 472) = 1
        sh.beam = 60;
        TorpedoSpread& sp = spread(2.21f, 2, 2);
        script({0, 0.9f});           // wakes not sighted; hits
        script({0.1f, 0.5f, 0.5f});  // not a dud (one in ten is: below 0.1), dp, fl
        for (float r : c.cascade) rnd.push(r);
        if (c.lost) for (int i = 0; i < 15; ++i) rnd.push(0);  // the shares of the ship lost
        runTorpedoPhase(g);
        EXPECT_EQ(rnd.remaining(), 0u);
        std::vector<std::string> want = {"Target  HIT by 21 '' torpedo!"};
        want.insert(want.end(), c.said.begin(), c.said.end());
        EXPECT_EQ(lines(), want);
        EXPECT_FLOAT_EQ(sh.maxSpeed, c.maxSpeed);
        EXPECT_FLOAT_EQ(sh.turnRate, c.turnRate);
        EXPECT_FLOAT_EQ(sh.damage, c.damage);
        EXPECT_FLOAT_EQ(sh.damageFactor, c.damageFactor);
        EXPECT_FLOAT_EQ(sh.flotation, c.flotation);
        EXPECT_EQ(sh.shipsInGroup, c.ships);
        EXPECT_EQ(s.floodingFromTorpedo, 0);
        EXPECT_EQ(tones(330), 1);
        EXPECT_EQ(tones(500), 1);
        EXPECT_NEAR(sp.countAndDiameter, 1.21f, 1e-5);  // one torpedo left
    }
}

TEST_F(TorpedoRuns, MagazineExplosionSpendsTheMagazine) {
    victim("Target", 0, kPassedY).length = 60;
    s.ship(2).beam = 60;
    spread(2.21f, 2, 2);
    script({0, 0.9f, 0.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0.7f, 0.3f, 0.5f, 0.1f, 0.99f, 0.5f});
    runTorpedoPhase(g);
    const TurretGroup& grp = s.ship(2).guns[4];  // fnRandInt(4) of 0.99
    EXPECT_EQ(grp.turrets, 2);
    EXPECT_EQ(grp.ammunition, 150);
    EXPECT_EQ(grp.magazines, 1);
    EXPECT_EQ(s.ship(2).guns[1].ammunition, 300);
}

TEST_F(TorpedoRuns, DudsCountAsHitsAndEmptyTheSpread) {
    victim("Target", 0, kPassedY);
    TorpedoSpread& sp = spread(2.21f, 0, 2);
    script({0, 0, 0.05f, 0.09f});  // two hits, both duds
    runTorpedoPhase(g);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Target  HIT by DUD torpedo",
                                                 "Target  HIT by DUD torpedo"}));
    EXPECT_EQ(tones(180), 2);
    EXPECT_EQ(sp.countAndDiameter, 0);
    EXPECT_EQ(s.ship(2).damage, 0);
    EXPECT_EQ(s.ship(2).flotation, 30);
    EXPECT_EQ(rnd.remaining(), 0u);
}

TEST_F(TorpedoRuns, WakesSightedTheComputersEvasionAndTheTargetsFigures) {
    s.computerOpponent = 1;
    Ship& target = victim("Target", 0.6f, 1.55f);  // a mile off the spread's new position
    Ship& escort = victim("Escort", -0.5f, 1);
    escort.side = 0;                              // not of the target's side: never examined
    Ship& other = victim("Other", -2, 0.75f);     // 2 miles abeam: never sighted
    TorpedoSpread& sp = spread(4.21f, 2, 2);
    script({0.7f, 0.99f});                        // 0.7 * 1.5 > 1; 0.99 * 1.5 < 2
    runTorpedoPhase(g);
    EXPECT_EQ(lines(), std::vector<std::string>{"Torpedo wakes sighted by Target"});
    EXPECT_EQ(display.cell(1, 1).fg, 12);
    EXPECT_EQ(con.foreground(), 7);
    EXPECT_EQ(sp.wakesSighted, 1);
    EXPECT_EQ(target.evadingTorpedoes, 1);
    EXPECT_EQ(target.orderedCourse, 0);
    EXPECT_EQ(other.evadingTorpedoes, 0);
    EXPECT_EQ(other.orderedCourse, 90);
    EXPECT_EQ(escort.orderedCourse, 90);
    // The target's figures: 0.8 mile to run at 45 knots, passing 0.6 mile off; the spread bears
    // 216.87 from it.
    EXPECT_NEAR(sp.timeToTarget, 0.8f / 45 * 60, 1e-4);
    EXPECT_NEAR(sp.missDistance, 0.6f, 1e-5);
    EXPECT_NEAR(sp.range, 1.0f, 1e-5);
    EXPECT_NEAR(sp.bearing, 180 + std::atan(0.75f) * 57.3f, 1e-3);
    EXPECT_EQ(rnd.remaining(), 0u);

    // In a game of two players nobody turns away.
    s.computerOpponent = 0;
    target.evadingTorpedoes = 0;
    target.orderedCourse = 90;
    script({0.99f, 0.99f});
    runTorpedoPhase(g);
    EXPECT_EQ(target.evadingTorpedoes, 0);
    EXPECT_EQ(target.orderedCourse, 90);
}

// A target under way: its own motion enters the closing speed and carries it across the track.
// From the spread's new position (0, 0.75) the target bears 26.57 at 1.118 miles, steering 225 at
// 20 knots: closing 45 + 20 COS 45 = 59.14 knots, 1 mile ahead in 1.0145 minutes, in which it
// comes 20 SIN 45 * 1.0145 / 60 = 0.2391 mile towards the track from its 0.5.
TEST_F(TorpedoRuns, AMovingTargetsClosingSpeedAndMiss) {
    struct Case { float course, speed, tc, miss; } cases[] = {
        {225, 20, 60 / (45 + 20 * std::sqrt(0.5f)), 0.5f - 20 * std::sqrt(0.5f) / 60 * 60 / (45 + 20 * std::sqrt(0.5f))},
        {45, 20, 60 / (45 - 20 * std::sqrt(0.5f)), 0.5f + 20 * std::sqrt(0.5f) / 60 * 60 / (45 - 20 * std::sqrt(0.5f))},
        {90, 30, 60.0f / 45, 0.5f + 30.0f / 45},  // crossing: no closing term, all across
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.course);
        s.shipCount = 1;
        Ship& sh = victim("Target", 0.5f, 1.75f, c.course);
        sh.speed = c.speed;
        TorpedoSpread& sp = spread(4.21f, 2, 2);
        script({0});  // wakes not sighted; not yet at the closest approach
        runTorpedoPhase(g);
        EXPECT_NEAR(sp.timeToTarget, c.tc, 1e-3);
        EXPECT_NEAR(sp.missDistance, c.miss, 1e-4);
        EXPECT_EQ(rnd.remaining(), 0u);
    }
}

TEST_F(TorpedoRuns, WaysOutOfTheWater) {
    struct Case {
        const char* what;
        float shipY;          // the target's y; the spread ends this minute at y = 0.75
        float endAfter;       // endTime - battleTime
        bool shoal;
        std::vector<std::string> said;
    } cases[] = {
        {"passed more than a minute ago", -1, 5, false, {"Torpedoes fired at Target miss"}},
        {"end of run", 5, 0, false, {"Torpedoes fired at Target reach end of run"}},
        {"miss and end of run in one minute", -1, 0, false,
         {"Torpedoes fired at Target miss", "Torpedoes fired at Target reach end of run"}},
        {"shoal, silently", 5, 5, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.shipCount = 1;
        s.shoalCount = 0;
        con.cls();
        victim("Target", 3, c.shipY);
        TorpedoSpread& sp = spread(4.21f, 1, 2);
        sp.endTime = s.battleTime + c.endAfter;
        if (c.shoal) {
            s.shoalCount = 1;
            s.shoalX[1] = 0;
            s.shoalY[1] = 1;
            s.shoalRadiusSquared[1] = 0.1f;  // the spread's new position lies inside
        }
        script({0});
        runTorpedoPhase(g);
        EXPECT_EQ(lines(), c.said);
        EXPECT_EQ(sp.countAndDiameter, 0);
        EXPECT_EQ(s.torpedoesRunning, -1);  // it ran this minute
        EXPECT_EQ(rnd.remaining(), 0u);
    }

    // A spread at a side with nothing afloat misses at once; spent slots are freed and do not
    // count as running.
    s.shipCount = 1;
    con.cls();
    victim("Target", 3, 5).flotation = 0;
    spread(4.21f, 1, 2);
    s.spreads[5].countAndDiameter = 0.21f;
    runTorpedoPhase(g);
    EXPECT_EQ(lines(), std::vector<std::string>{"Torpedoes fired at Target miss"});
    EXPECT_EQ(s.spreads[5].countAndDiameter, 0);
    runTorpedoPhase(g);
    EXPECT_EQ(s.torpedoesRunning, 0);
}

TEST_F(TorpedoRuns, ASpreadLaunchedInMinuteMWithEndMPlusTenMovesElevenTimes) {
    victim("Target", 0, 500);  // far ahead: always threatened, never reached
    TorpedoSpread& sp = spread(4.21f, 1, 2);
    sp.launchTime = s.battleTime;
    sp.endTime = s.battleTime + 10;
    int moves = 0;
    for (int minute = 0; minute < 20 && sp.countAndDiameter > 1; ++minute) {
        const float y = sp.y;
        rnd.push(0.5f);
        runTorpedoPhase(g);
        if (sp.y != y) ++moves;
        s.battleTime += 1;
    }
    EXPECT_EQ(moves, 11);
    EXPECT_NEAR(sp.y, 11 * 0.75f, 1e-3);
    EXPECT_EQ(lines(), std::vector<std::string>{"Torpedoes fired at Target reach end of run"});
}

}  // namespace

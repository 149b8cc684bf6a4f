// The tactician: where each group fires, which torpedo setting it launches with and when it holds
// its spread, how it steers to hold or open the range, each from a crafted position.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/geometry.h"
#include "sim/tactician.h"
#include "tests/sim/computer_battle.h"
#include "tests/support/headless_game.h"

namespace kvtest {
namespace {

using namespace kv;

// Ship 1, "Raven", is the tactician's (side 1): a cruiser at the origin heading north at 30
// knots with one 6-inch group forward. Enemies are added in sight, stopped.
class TacticianTest : public ::testing::Test, public HeadlessGame {
protected:
    void SetUp() override {
        startComputerBattle(*this);
        for (int k = 0; k < 200; ++k) rnd.push(0.99f);  // whole shells, and every shell misses
        Ship& me = addShip("Raven", 1);
        me.length = 550;
        me.beam = 55;
        me.maxSpeed = 30;
        me.speed = 30;
        me.damageFactor = 100;
        me.radar = 1;
        arm(1, 6, 210, 150);
    }
    Ship& me() { return s.ship(1); }

    void arm(int group, float calibre, float left, float right) {
        TurretGroup& t = me().guns[static_cast<size_t>(group)];
        t.turrets = 2;
        t.gunsPerTurret = 2;
        t.rateOfFire = 1;
        t.ammunition = 100;
        t.calibre = calibre;
        t.maxRange = 12;
        t.trainLeft = left;
        t.trainRight = right;
        t.shellWeight = calibre * calibre * calibre / 2;
        t.barrelLength = 45;
    }

    // An enemy at a bearing and range from the origin: a light cruiser unless changed.
    Ship& enemy(const std::string& name, float bearing, float range) {
        const float x = range * std::sin(bearing / 57.3f), y = range * std::cos(bearing / 57.3f);
        Ship& e = addShip(name, 0, x, y);
        e.length = 550;
        e.beam = 55;
        e.maxSpeed = 30;
        e.beltArmor = 3;
        e.deckArmor = 1.5f;
        e.damageFactor = 100;
        e.flotation = 3;
        e.detected = 1;
        return e;
    }
    Ship& battleship(const std::string& name, float bearing, float range) {
        Ship& e = enemy(name, bearing, range);
        e.length = 700;
        e.beam = 100;
        e.beltArmor = 13;
        e.deckArmor = 5;
        e.damageFactor = 20;
        return e;
    }

    void torpedoes(float highSpeed, float highRun, float lowSpeed, float lowRun) {
        fitTorpedoes(me());
        TorpedoBattery& b = me().torpedoes;
        b.highSpeed = highSpeed;
        b.highRun = highRun;
        b.lowSpeed = lowSpeed;
        b.lowRun = lowRun;
    }
    const TorpedoSpread& spread(int k) const { return s.spreads[static_cast<size_t>(k)]; }
};

TEST_F(TacticianTest, EachGroupFiresWhereItsShellsTellMost) {
    struct Case {
        const char* what;
        float calibre;
        bool firstIsBattleship;
        float firstDamage, secondDamage;
        int target;
    };
    // The first enemy is nearer (3 miles, ahead), the second at 5 miles, 20 degrees to starboard.
    const Case cases[] = {
        {"a crippled ship yields to one in action", 6, false, 110, 0, 3},
        {"4-inch guns leave the battleship for the cruiser", 4, true, 0, 0, 3},
        {"the nearer of two like ships", 6, false, 0, 0, 2},
        {"the damaged one, nearer to going out of action", 6, false, 0, 70, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        arm(1, c.calibre, 210, 150);
        Ship& first = c.firstIsBattleship ? battleship("First", 0, 3) : enemy("First", 0, 3);
        first.damage = c.firstDamage;
        enemy("Second", 20, 5).damage = c.secondDamage;
        tacticianShipTurn(g, 1);
        EXPECT_EQ(s.targetShip, c.target);
        EXPECT_EQ(me().guns[1].ammunition, 96);
    }
}

TEST_F(TacticianTest, NoShellsWhenNothingFitToFireAtIsInSightReachAndArc) {
    enemy("Astern", 180, 3);                 // outside the forward arc
    enemy("Far", 20, 13);                    // beyond the guns' reach
    enemy("Radar", 10, 4).detected = 2;      // on radar alone
    enemy("Sunk", 10, 4).flotation = 0;      // gone
    tacticianShipTurn(g, 1);
    EXPECT_EQ(me().guns[1].ammunition, 100);
    EXPECT_EQ(s.targetShip, 0);
}

TEST_F(TacticianTest, ACrippledShipAfloatGetsTheShellsNoShipInActionCanUse) {
    enemy("Crippled", 0, 3).damage = 110;
    enemy("Astern", 180, 3);  // in action, outside the forward arc
    tacticianShipTurn(g, 1);
    EXPECT_EQ(s.targetShip, 2);
    EXPECT_EQ(me().guns[1].ammunition, 96);
}

TEST_F(TacticianTest, TorpedoSettingAndSpread) {
    struct Case {
        const char* what;
        float range;
        int16_t detected;
        float speed;  // knots of the launch; 0: no spread
    };
    // A crossing target, 90 degrees to starboard, steaming north at 10 knots. High: 45 knots
    // for 3 minutes; low: 30 knots for 15.
    const Case cases[] = {
        {"near: the fast setting", 1.5f, 1, 45},
        {"far: the slow long-running setting", 5, 1, 30},
        {"a radar contact is attacked as one in sight", 5, 2, 30},
        {"beyond every run", 9, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        me().guns[1].ammunition = 0;
        torpedoes(45, 3, 30, 15);
        Ship& e = enemy("Target", 90, c.range);
        e.detected = c.detected;
        e.speed = 10;
        tacticianShipTurn(g, 1);
        const TorpedoSpread& sp = spread(1);
        if (c.speed == 0) {
            EXPECT_FALSE(sp.inUse());
            EXPECT_EQ(me().torpedoes.loaded, 8.0f);
            continue;
        }
        ASSERT_TRUE(sp.inUse());
        EXPECT_EQ(sp.speed, c.speed);
        EXPECT_EQ(sp.target, 2.0f);
        const float n = std::floor(sp.countAndDiameter);
        EXPECT_GE(n, 2.0f);
        EXPECT_EQ(me().torpedoes.loaded, 8 - n);
        EXPECT_GT(sp.spreadAngle, 0.0f);
        // Aimed ahead of the target: the torpedoes meet it where it will be.
        EXPECT_GT(sp.course, 0.0f);
        EXPECT_LT(sp.course, 90.0f);
        EXPECT_NEAR(std::cos(sp.course / 57.3f) * c.speed, 10, 0.05f)
            << "the torpedoes keep up with the target across the line of sight";
    }
}

TEST_F(TacticianTest, NoSpreadAcrossThePathOfItsOwnShips) {
    me().guns[1].ammunition = 0;
    torpedoes(45, 3, 30, 15);
    enemy("Target", 90, 4);
    addShip("Friend", 1, 2, 0.2f).flotation = 3;  // stopped on the line of fire
    tacticianShipTurn(g, 1);
    EXPECT_FALSE(spread(1).inUse());
    // Moved off the line, it no longer holds the spread back.
    SetUp();
    me().guns[1].ammunition = 0;
    torpedoes(45, 3, 30, 15);
    enemy("Target", 90, 4);
    addShip("Friend", 1, -2, -2).flotation = 3;
    tacticianShipTurn(g, 1);
    EXPECT_TRUE(spread(1).inUse());
}

TEST_F(TacticianTest, SteersToHoldOrOpenTheRangeWithTheGunsBearing) {
    // An even match 10 miles due east: it closes, but not bows-on. The same ship at 1 mile: it
    // opens. Badly damaged, it opens the range even from 10 miles. A light ship (4-inch guns)
    // closes on its like but opens from 6-inch guns that reach it.
    struct Case {
        const char* what;
        float range, damage, calibre, enemyCalibre;
        bool closes;
    };
    const Case cases[] = {
        {"far: closes", 10, 0, 6, 6, true},
        {"point-blank: opens", 1, 0, 6, 6, false},
        {"badly damaged: opens", 10, 80, 6, 6, false},
        {"a light ship against its like: closes", 10, 0, 4, 4, true},
        {"a light ship within reach of heavier guns: opens", 10, 0, 4, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        arm(1, c.calibre, 210, 150);
        arm(2, c.calibre, 30, 330);
        me().damage = c.damage;
        Ship& e = enemy("Even", 90, c.range);
        e.guns = me().guns;
        for (TurretGroup& t : e.guns)
            if (t.turrets > 0) t.calibre = c.enemyCalibre;
        tacticianShipTurn(g, 1);
        EXPECT_EQ(me().orderedSpeed, 30.0f);
        const float closing = std::cos((me().orderedCourse - 90) / 57.3f);
        if (c.closes) {
            EXPECT_GT(closing, 0.1f) << me().orderedCourse;
            EXPECT_LT(closing, 0.99f) << me().orderedCourse;
        } else {
            EXPECT_LT(closing, -0.1f) << me().orderedCourse;
        }
    }
}

TEST_F(TacticianTest, KeepsTheCourseOntoTorpedoTracksForThatTurn) {
    enemy("Target", 90, 8);
    me().evadingTorpedoes = 1;
    me().orderedCourse = 200;
    tacticianShipTurn(g, 1);
    EXPECT_EQ(me().orderedCourse, 200.0f);
    EXPECT_EQ(me().evadingTorpedoes, 0);
    tacticianShipTurn(g, 1);
    EXPECT_NE(me().orderedCourse, 200.0f);
}

}  // namespace
}  // namespace kvtest

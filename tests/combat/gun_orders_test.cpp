/*
 * Tests the gun orders: the readiness and target checks and which of their answers wins, the hit
 * chance, the target's aspect, the refusal lines, assigning a group to a target by name prefix,
 * and firing one salvo or every assigned group, directly or through the command prompt. Most tests
 * queue exactly the draws firing should take and then check that none are left, so a change in how
 * many draws a salvo uses fails them. placeTarget sets the geometry and misses pads the draws for
 * shells that miss.
 */
#include <cmath>
#include <string>

#include "combat/gun_orders.h"
#include "core/geometry.h"
#include "combat_fixture.h"
#include "ui/command_loop.h"

using namespace kvtest;

namespace {

class GunOrders : public CombatTest {
protected:
    // Puts the target due east of the firer, `range` miles off, and turns the firer so that the
    // target bears exactly `relative` degrees from its bow.
    void placeTarget(float range, int relative) {
        s.ship(2).x = range;
        s.ship(2).y = 0;
        // The target bears 90, so a bow at 90 minus the relative bearing puts it where asked;
        // relative 150 gives -60, raised to 300.
        int course = 90 - relative;
        while (course < 0) course += 360;
        s.ship(1).course = static_cast<int16_t>(course);
    }
    // Against the fixture's chance of about 0.365 a draw of 0.99 is over twice the chance, a miss;
    // n must match the shells fired or the remaining() checks fail.
    void misses(int n) {
        for (int i = 0; i < n; ++i) rnd.push(0.99f);
    }
};

// want is checkGroupReady's result as an integer: 0 ready, 1 out of ammunition, 2 already fired, 3
// no turrets; the mixed rows show no turrets beats having fired, which beats being empty.
TEST_F(GunOrders, ReadinessTestsOverrideInOrder) {
    struct Case { int16_t ammo; float rof; int16_t turrets; int want; } cases[] = {
        {300, 1.5f, 3, 0},  {0, 1.5f, 3, 1},  {300, -1.5f, 3, 2},
        {0, -1.5f, 3, 2},   // fired and empty: "already fired" wins
        {0, -1.5f, 0, 3},   {300, 1.5f, 0, 3},
    };
    for (const auto& c : cases) {
        TurretGroup& grp = s.ship(1).guns[2];
        grp.ammunition = c.ammo;
        grp.rateOfFire = c.rof;
        grp.turrets = c.turrets;
        EXPECT_EQ(static_cast<int>(checkGroupReady(s, 1, 2)), c.want) << c.ammo << " " << c.rof << " " << c.turrets;
    }
}

// Results are 0 valid, 1 not sighted or sunk, 2 out of range and 3 outside the train limits;
// detected -1 still counts as sighted but 2 does not. Range is inclusive, 10 against a maximum of
// 10 passing, and the limits of group 1 accept both 150 and 210 but not 180 between them.
TEST_F(GunOrders, TargetTestSightingRangeAndTrainLimits) {
    struct Case {
        const char* what; int position; int relative; int16_t detected; float flotation;
        float maxRange; int want;
    } cases[] = {
        {"sighted", 1, 0, 1, 30, 20, 0},
        {"fired on already", 1, 0, -1, 30, 20, 0},
        {"radar contact only", 1, 0, 2, 30, 20, 1},
        {"not detected", 1, 0, 0, 30, 20, 1},
        {"sunk", 1, 0, 1, 0, 20, 1},
        {"exactly at maximum range", 1, 0, 1, 30, 10, 0},
        {"beyond maximum range", 1, 0, 1, 30, 9.99f, 2},
        {"fwd 210/150 at 150", 1, 150, 1, 30, 20, 0},
        {"fwd 210/150 at 210", 1, 210, 1, 30, 20, 0},
        {"fwd 210/150 at 180", 1, 180, 1, 30, 20, 3},
        {"aft 30/330 at 0", 2, 0, 1, 30, 20, 3},
        {"aft 30/330 at 20", 2, 20, 1, 30, 20, 3},
        {"aft 30/330 at 30", 2, 30, 1, 30, 20, 0},
        {"aft 30/330 at 330", 2, 330, 1, 30, 20, 0},
        {"aft 30/330 at 180", 2, 180, 1, 30, 20, 0},
    };
    for (const auto& c : cases) {
        resetBattle();
        placeTarget(10, c.relative);
        s.ship(2).detected = c.detected;
        s.ship(2).flotation = c.flotation;
        s.ship(1).guns[static_cast<size_t>(c.position)].maxRange = c.maxRange;
        const BattleState before = s;
        TargetBearing found;
        // found carries range and relative bearing for result 3 as well as for 0.
        EXPECT_EQ(static_cast<int>(checkTarget(s, 1, 2, c.position, &found)), c.want) << c.what;
        if (c.want == 0 || c.want == 3) {
            EXPECT_FLOAT_EQ(found.range, 10) << c.what;
            EXPECT_FLOAT_EQ(found.relativeBearing, static_cast<float>(c.relative)) << c.what;
        }
        // A check only looks: the salvo in hand is left as it was.
        EXPECT_EQ(s.salvo.fireRange, before.salvo.fireRange) << c.what;
    }
    // Ship 0 stands for no target and gives NotSighted without an output pointer.
    EXPECT_EQ(checkTarget(s, 1, 0, 1), TargetCheck::NotSighted);  // an empty assignment
}

// 0.365 is the chance at 10 miles against the stopped fixture target; detected -1 halves it, and
// radar 0 instead of 3 scales it by 0.851/1.301.
TEST_F(GunOrders, HitChanceWorkedExampleAndSecondSalvoHalf) {
    s.ship(2).speed = 0;
    float first = salvoHitChance(s, 1, 2, 10);
    EXPECT_NEAR(first, 0.365f, 0.001f);
    s.ship(2).detected = -1;
    EXPECT_NEAR(salvoHitChance(s, 1, 2, 10), first / 2, 1e-6);
    s.ship(1).radar = 0;
    s.ship(2).detected = 1;
    EXPECT_NEAR(salvoHitChance(s, 1, 2, 10), first * 0.851f / 1.301f, 1e-6);
}

// With the firer due south of the target, the target's course 0 gives 180 and course 150 leaves
// the firer 30 degrees off its bow.
TEST_F(GunOrders, AspectIsTheFirersBearingFromTheTargetsBow) {
    EXPECT_FLOAT_EQ(targetAspectOf(s, 1, 2), 180);  // target steams straight away
    s.ship(2).course = 150;
    EXPECT_FLOAT_EQ(targetAspectOf(s, 1, 2), 30);
}

// Every row starts with group 2 turretless, group 3 empty and group 4 limited to 5 miles with full
// train, so the 10-mile target fails it on range alone. Rows without a reply are refused before a
// name is asked for; each refusal leaves the rate of fire as it was, uses every typed key and
// takes no draws.
TEST_F(GunOrders, RefusalLines) {
    struct Case {
        const char* what; int direction; const char* reply; const char* line;
    } cases[] = {
        {"no turrets", 2, nullptr, "No operating Aft turrets"},
        {"fired without ammunition", 1, nullptr, "Guns have already fired"},
        {"no ammunition", 3, nullptr, "All ammunition expended"},
        {"no such ship", 1, "zz", "Not a valid target"},
        {"reply longer than the name", 1, "BASTIONS", "Not a valid target"},
        {"radar contact only", 1, "bas", "Bastion not sighted"},
        {"beyond range", 4, "b", "Out of Range"},
        {"out of the arc", 1, "Bast", "Bastion bears 183 relative, out of train limits."},
    };
    for (const auto& c : cases) {
        resetBattle();
        s.ship(1).guns[2].turrets = 0;
        s.ship(1).guns[3].ammunition = 0;
        s.ship(1).guns[4].maxRange = 5;
        s.ship(1).guns[4].trainLeft = 0;
        s.ship(1).guns[4].trainRight = 359;
        if (std::string(c.what) == "fired without ammunition") {
            s.ship(1).guns[1].rateOfFire = -1.5f;
            s.ship(1).guns[1].ammunition = 0;
        }
        if (std::string(c.what) == "radar contact only") s.ship(2).detected = 2;
        // A ship on course 0 sees this point 182.6 degrees off its bow, which lies between the 150
        // and 210 limits of group 1 and is printed rounded as 183.
        if (std::string(c.what) == "out of the arc") {  // relative bearing 182.6
            s.ship(2).x = 10 * std::sin(182.6f / DEG_PER_RAD);
            s.ship(2).y = 10 * std::cos(182.6f / DEG_PER_RAD);
        }
        s.salvo.fireDirection = static_cast<int16_t>(c.direction);
        if (c.reply) backend.typeLine(c.reply);
        gunOrder(g);
        EXPECT_NE(screen().find(c.line), std::string::npos) << c.what << "\n" << screen();
        EXPECT_EQ(s.ship(1).guns[static_cast<size_t>(c.direction)].rateOfFire,
                  c.what == std::string("fired without ammunition") ? -1.5f : 1.5f)
            << c.what;
        EXPECT_EQ(backend.keysLeft(), 0u) << c.what;
    }
    EXPECT_EQ(rnd.used(), 0u);  // no refusal fires
}

// The prefix b matches Blaze, Bulwark and Bastion; the sunk ship and the friendly one are passed
// over, so ship 4 is chosen. Assigning takes no draws and ends with the T key queued.
TEST_F(GunOrders, AssignModeMatchesThePrefixPassingOverSunkAndFriendlyShips) {
    s.shipCount = 4;
    s.ship(4) = s.ship(2);  // Bastion, afloat enemy, last in order
    s.ship(2) = makeShip("Blaze", 1, 0, 8);
    s.ship(2).flotation = 0;  // sunk
    s.ship(3) = makeShip("Bulwark", 0, 0, 6);  // friendly
    s.assignMode = 1;
    s.ship(1).guns[1].rateOfFire = -1.5f;  // fired already: may still be assigned
    backend.typeLine("b");
    EXPECT_EQ(gunOrder(g), GunOrderEnd::ListTargets);
    EXPECT_EQ(s.ship(1).guns[1].assignedTarget, 4);
    EXPECT_EQ(s.targetShip, 4);
    EXPECT_TRUE(s.commandKey.isChar('T'));

    // An empty reply clears the assignment and shows the targets again.
    s.commandKey = Key::none();
    backend.typeLine("");
    EXPECT_EQ(gunOrder(g), GunOrderEnd::ListTargets);
    EXPECT_EQ(s.ship(1).guns[1].assignedTarget, 0);
    EXPECT_TRUE(s.commandKey.isChar('T'));
    EXPECT_EQ(rnd.used(), 0u);
}

// In fire mode an empty reply keeps the assignment, fires nothing and queues no key.
TEST_F(GunOrders, EmptyReplyInFireModeDoesNothing) {
    s.ship(1).guns[1].assignedTarget = 2;
    backend.typeLine("");
    gunOrder(g);
    EXPECT_EQ(s.ship(1).guns[1].assignedTarget, 2);
    EXPECT_EQ(s.ship(1).guns[1].rateOfFire, 1.5f);
    EXPECT_TRUE(s.commandKey.empty());
}

// The first draw rounds the count and the misses that follow must equal it for remaining() to
// reach 0.
TEST_F(GunOrders, SalvoOfThirteenAndAHalfShellsRoundsAtRandom) {
    // 3 turrets x 3 guns x 1.5 = 13.5: 13 below a draw of 0.5, 14 from it.
    for (float r : {0.49f, 0.5f}) {
        resetBattle();
        rnd.push(r);
        misses(r < 0.5f ? 13 : 14);
        s.salvo.fireRange = 10;
        fireSalvo(g);
        EXPECT_EQ(s.salvo.shellsInSalvo, r < 0.5f ? 13 : 14);
        EXPECT_EQ(s.ship(1).guns[1].ammunition, 300 - s.salvo.shellsInSalvo);
        EXPECT_EQ(rnd.remaining(), 0u);
    }
}

// Ten rounds left cap the 13.5-shell salvo at 10; the panel cuts the 20-letter name to the 17 that
// fit after "Firing on ".
TEST_F(GunOrders, FiringMarksGroupAndTargetAndAnnouncesTheSalvo) {
    s.ship(2).name = "Abcdefghijklmnopqrst";
    s.ship(1).guns[1].ammunition = 10;
    rnd.push(0.5f);
    misses(10);
    s.salvo.fireDirection = 1;
    backend.typeLine("abc");
    gunOrder(g);
    EXPECT_EQ(s.salvo.shellsInSalvo, 10);  // limited by the rounds left
    EXPECT_EQ(s.ship(1).guns[1].ammunition, 0);
    EXPECT_EQ(s.ship(1).guns[1].rateOfFire, -1.5f);
    EXPECT_EQ(s.ship(2).detected, -1);
    EXPECT_NEAR(s.salvo.hitChance, 0.365f, 0.001f);  // aimed before the target was marked
    EXPECT_FLOAT_EQ(s.salvo.targetAspect, 180);
    EXPECT_EQ(s.gunfireThisMinute, 1);
    EXPECT_EQ(panel(17).substr(0, 27), "Firing on Abcdefghijklmnopq");
    EXPECT_EQ(panel(18).substr(0, 16), " 10 shells fired");
    EXPECT_EQ(rnd.remaining(), 0u);

    // The same group cannot fire again this minute.
    gunOrder(g);
    EXPECT_NE(screen().find("Guns have already fired"), std::string::npos);
}

// Group 1 fires 14 of its 300 rounds, leaving 286; only it takes draws, while the fired group
// keeps its assignment and the empty one loses it.
TEST_F(GunOrders, FiringAssignedGroupsKeepsOrClearsAssignments) {
    Ship& a = s.ship(1);
    a.guns[1].assignedTarget = 2;                             // fires
    a.guns[2].assignedTarget = 2;
    a.guns[2].rateOfFire = -1.5f;                             // fired: keeps it
    a.guns[3].assignedTarget = 2;
    a.guns[3].ammunition = 0;                                 // empty: loses it
    a.guns[4].assignedTarget = 2;                             // target astern of the arc
    s.ship(2).x = 0;
    s.ship(2).y = 10;
    rnd.push(0.5f);
    misses(14);
    fireAssignedGroups(g);
    EXPECT_EQ(a.guns[1].ammunition, 286);
    EXPECT_EQ(a.guns[1].assignedTarget, 2);
    EXPECT_EQ(a.guns[2].assignedTarget, 2);
    EXPECT_EQ(a.guns[3].assignedTarget, 0);
    EXPECT_EQ(a.guns[4].assignedTarget, 0);
    EXPECT_EQ(rnd.remaining(), 0u);

    // A sunk target loses the assignment of a ready group.
    a.guns[1].rateOfFire = 1.5f;
    s.ship(2).flotation = 0;
    fireAssignedGroups(g);
    EXPECT_EQ(a.guns[1].assignedTarget, 0);
}

// The arrow keys fire at once; "G" and an arrow assign; "0" fires what is assigned and ends
// the turn.
TEST_F(GunOrders, FireAssignAndEndTurnThroughTheCommandPrompt) {
    // Up fires group 1 at once and g with Right assigns group 3 and fires it, each arrow followed
    // by the typed name; 0 ends the turn.
    s.ship(2).x = 10;  // abeam to starboard: within the forward and the starboard arcs
    s.ship(2).y = 0;
    backend.pushExt(scan::Up);
    backend.typeLine("bas");
    backend.pushChar('g');
    backend.pushExt(scan::Right);
    backend.typeLine("bas");
    backend.pushChar('0');
    rnd.push(0.5f);
    misses(14);  // the forward salvo: 13.5 rounded up
    rnd.push(0.5f);
    misses(9);   // the starboard salvo: 2 x 3 guns at 1.5 = 9, plus 0.5 rounded down
    commandPrompt(g);
    const Ship& a = s.ship(1);
    EXPECT_EQ(a.guns[1].ammunition, 286);
    EXPECT_EQ(a.guns[3].ammunition, 291);
    EXPECT_EQ(a.guns[3].assignedTarget, 2);
    EXPECT_LT(a.guns[3].rateOfFire, 0);
    EXPECT_EQ(rnd.remaining(), 0u);
    EXPECT_EQ(backend.keysLeft(), 0u);
}

}  // namespace

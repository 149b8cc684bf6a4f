// Gun orders: whether a turret group may fire, whether a target may be engaged, the dialogue of
// the gun order and of the turret assignment, and the firing of one salvo.
#include "combat/gun_orders.h"

#include <cctype>
#include <cmath>
#include <string>

#include "combat/salvo.h"
#include "core/geometry.h"
#include "core/text.h"
#include "screen/layout.h"

namespace kv {

namespace {

// Indices start at 1 and may exceed neither the ship count nor MAX_SHIPS, so 0 (an empty
// assignment) is rejected.
bool validShip(const BattleState& s, int i) { return i >= 1 && i <= s.count() && i <= MAX_SHIPS; }

}  // namespace

// Compares the reply, case-insensitively, with the start of each ship name, in index order. A
// matching ship that is sunk or on the player's own side is skipped, so a later enemy with the
// same prefix can still be chosen. Returns 0 when nothing matches.
int findTarget(const BattleState& s, const std::string& reply) {
    const std::string wanted = upperCase(reply);
    const Ship& own = s.ship(s.currentShip);
    for (int t = 1; t <= s.count() && t <= MAX_SHIPS; ++t) {
        const Ship& ship = s.ship(t);
        if (ship.name.size() < wanted.size()) continue;
        if (upperCase(ship.name.substr(0, wanted.size())) != wanted) continue;
        if (ship.flotation == 0.0f || ship.side == own.side) continue;  // passed over
        return t;
    }
    return 0;
}

// A negative rateOfFire marks a group that has already fired this minute; fireSalvo sets that
// sign.
GroupReadiness checkGroupReady(const BattleState& s, int ship, int position) {
    const TurretGroup& grp = s.ship(ship).guns[static_cast<size_t>(position)];
    // Later tests override earlier ones: no turrets beats already fired beats no ammunition.
    GroupReadiness result = GroupReadiness::Ready;
    if (grp.ammunition == 0) result = GroupReadiness::NoAmmunition;
    if (grp.rateOfFire < 0.0f) result = GroupReadiness::AlreadyFired;
    if (grp.turrets == 0) result = GroupReadiness::NoTurrets;
    return result;
}

// found may be null, in which case the measurements go to a local value. The tests run in order:
// index, sight, range, arc. The range is stored before the range test, but the bearing is stored
// only once the range passes, so an OutOfRange result leaves the bearing unchanged.
TargetCheck checkTarget(const BattleState& s, int ship, int target, int position,
                        TargetBearing* found) {
    TargetBearing local;
    TargetBearing& out = found ? *found : local;
    if (!validShip(s, target)) return TargetCheck::NotSighted;  // also the empty assignment
    const Ship& firer = s.ship(ship);
    const Ship& tgt = s.ship(target);
    const TurretGroup& grp = firer.guns[static_cast<size_t>(position)];

    // Only a ship in sight (or already fired on this minute) can be engaged; radar alone is not
    // enough.
    if (std::abs(tgt.detected) != 1 || tgt.flotation == 0.0f) return TargetCheck::NotSighted;

    float dx = tgt.x - firer.x;
    float dy = tgt.y - firer.y;
    out.range = rangeOf(dx, dy);
    if (out.range > grp.maxRange) return TargetCheck::OutOfRange;

    out.relativeBearing = relativeBearing(bearingOf(dx, dy), static_cast<float>(firer.course));
    const float b = out.relativeBearing;
    bool inArc = false;
    // Example: with trainLeft 300 and trainRight 60, group 1 accepts a bearing of 350 or 20 but
    // rejects 100. Every other group needs trainLeft ≤ b ≤ trainRight.
    if (position == 1)  // the forward arc runs from the left limit through the bow to the right
        inArc = b <= grp.trainRight || b >= grp.trainLeft;
    else
        inArc = grp.trainLeft <= b && b <= grp.trainRight;
    return inArc ? TargetCheck::Valid : TargetCheck::OutOfArc;
}

namespace {

// The target check of a player's order: what it measured is kept in the salvo record, where the
// salvo and the "bears ... relative" line read it.
TargetCheck checkAndRecord(BattleState& s, int ship, int target, int position) {
    // The range is kept even when the target is out of range; the relative bearing is kept only
    // when the arc test was reached.
    TargetBearing found;
    const TargetCheck c = checkTarget(s, ship, target, position, &found);
    if (c != TargetCheck::NotSighted) s.salvo.fireRange = found.range;
    if (c == TargetCheck::Valid || c == TargetCheck::OutOfArc)
        s.salvo.relativeTargetBearing = found.relativeBearing;
    return c;
}

}  // namespace

// The group comes from salvo.fireDirection, and an index outside the groups ends the order with no
// message. In assignment mode, a group that has already fired may still take a target. There, an
// empty reply clears the assignment and sets commandKey to 'T' so that the caller lists targets.
GunOrderEnd gunOrder(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    const int k = s.salvo.fireDirection;
    if (k < 1 || k > GUN_GROUPS) return GunOrderEnd::Done;
    TurretGroup& grp = s.ship(s.currentShip).guns[static_cast<size_t>(k)];
    const bool assigning = s.assignMode == 1.0f;

    const GroupReadiness ready = checkGroupReady(s, s.currentShip, k);
    if (ready == GroupReadiness::NoTurrets) {
        con.printLine("No operating " + s.positionName[static_cast<size_t>(k)] + " turrets");
        return GunOrderEnd::Done;
    }
    if (ready == GroupReadiness::AlreadyFired && !assigning) {
        con.printLine("Guns have already fired");
        return GunOrderEnd::Done;
    }
    if (ready == GroupReadiness::NoAmmunition) {
        con.printLine("All ammunition expended");
        return GunOrderEnd::Done;
    }

    std::string reply = con.inputLine("Enter Target: ", false);
    if (reply.empty()) {
        if (assigning) {
            grp.assignedTarget = 0;
            s.commandKey = Key::ch('T');
            return GunOrderEnd::ListTargets;
        }
        return GunOrderEnd::Done;
    }

    int t = findTarget(s, reply);
    if (t == 0) {
        con.printLine("Not a valid target");
        return GunOrderEnd::Done;
    }

    // targetShip is set before the check, so it stays set even when the order is refused.
    s.targetShip = static_cast<int16_t>(t);
    const std::string& name = s.ship(t).name;
    switch (checkAndRecord(s, s.currentShip, t, k)) {
    case TargetCheck::NotSighted:
        con.printLine(name + " not sighted");
        return GunOrderEnd::Done;
    case TargetCheck::OutOfRange:
        con.printLine("Out of Range");
        return GunOrderEnd::Done;
    case TargetCheck::OutOfArc:
        // floor(x + 0.5) rounds to the nearest whole number, so 47.6 prints as 48.
        con.printLine(name + " bears" +
                      freeFormat(std::floor(s.salvo.relativeTargetBearing + 0.5f)) +
                      "relative, out of train limits.");
        return GunOrderEnd::Done;
    case TargetCheck::Valid:
        break;
    }

    if (assigning) {
        grp.assignedTarget = static_cast<int16_t>(t);
        s.commandKey = Key::ch('T');
        return GunOrderEnd::ListTargets;
    }
    fireSalvo(g);
    return GunOrderEnd::Done;
}

// Works through the groups in turn. fireDirection is set first because checkAndRecord and
// fireSalvo read it. A group that has already fired keeps its assignment. Any other group that is
// not ready, or whose target fails the check, has its assignment cleared. Between salvos there is
// a one-unit pause.
void fireAssignedGroups(Game& g) {
    BattleState& s = g.s;
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        s.salvo.fireDirection = static_cast<int16_t>(k);
        TurretGroup& grp = s.ship(s.currentShip).guns[static_cast<size_t>(k)];
        const GroupReadiness ready = checkGroupReady(s, s.currentShip, k);
        if (ready == GroupReadiness::AlreadyFired) continue;  // the assignment stays
        if (ready != GroupReadiness::Ready) {
            grp.assignedTarget = 0;
            continue;
        }
        if (checkAndRecord(s, s.currentShip, grp.assignedTarget, k) != TargetCheck::Valid) {
            grp.assignedTarget = 0;
            continue;
        }
        if (grp.assignedTarget > 0) {
            s.targetShip = grp.assignedTarget;
            fireSalvo(g);
            g.con.pause(1);
        }
    }
}

// The order matters here: salvoHitChance reads the target's detected value before it is set to -1.
// In that formula a detected value of 1 gives a sight factor of 1.0, and -1 gives 0.5.
void aimSalvo(BattleState& s, int firer, int group, int target, float range) {
    s.targetShip = static_cast<int16_t>(target);
    s.salvo.fireDirection = static_cast<int16_t>(group);
    s.salvo.fireRange = range;
    s.salvo.targetAspect = targetAspectOf(s, firer, target);
    s.salvo.hitChance = salvoHitChance(s, firer, target, range);  // before the mark below
    s.ship(target).detected = -1;  // later salvos at this ship this minute aim with half the chance
}

void fireSalvo(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    const int firer = s.currentShip;
    const int target = s.targetShip;
    TurretGroup& grp = s.ship(firer).guns[static_cast<size_t>(s.salvo.fireDirection)];
    const Ship& tgt = s.ship(target);

    aimSalvo(s, firer, s.salvo.fireDirection, target, s.salvo.fireRange);

    // Guns times rate of fire, rounded up with a probability equal to its fraction.
    float guns = static_cast<float>(grp.turrets) * static_cast<float>(grp.gunsPerTurret);
    // Example: 6 guns at a rate of 1.25 give 7.5. If next() returns 0.3, floor(7.8) is 7 shells;
    // if it returns 0.6, the result is 8. The shell count is then clamped to at least 0 and at
    // most the remaining ammunition.
    float shells = std::floor(guns * grp.rateOfFire + g.rnd.next());
    if (shells < 0.0f) shells = 0.0f;
    if (static_cast<float>(grp.ammunition) < shells) shells = static_cast<float>(grp.ammunition);
    s.salvo.shellsInSalvo = shells;
    grp.ammunition = static_cast<int16_t>(static_cast<float>(grp.ammunition) - shells);

    clearStatusPanel(g, 0);
    con.resetTextWindow();
    con.locate(17, PANEL_COL);
    con.print("Firing on " + tgt.name.substr(0, 17));
    con.locate(18, PANEL_COL);
    con.print(freeFormat(shells) + "shells fired");
    con.logNote(s.positionName[static_cast<size_t>(s.salvo.fireDirection)] + ": Firing on " +
                tgt.name + "," + freeFormat(shells) + "shells fired");
    clearPromptWindow(g);

    // Only the sign records the fired state; the magnitude of the rate is kept.
    grp.rateOfFire = -grp.rateOfFire;  // fired this minute
    resolveSalvo(g);
}

// Adding 180 to the bearing from firer to target gives the bearing from target back to firer; the
// target's course is then subtracted. Example: a bearing of 0 and a course of 0 give 180.
float targetAspectOf(const BattleState& s, int firer, int target) {
    const Ship& f = s.ship(firer);
    const Ship& t = s.ship(target);
    return normalizeBearing(bearingOf(t.x - f.x, t.y - f.y) + 180.0f -
                            static_cast<float>(t.course));
}

// Example: beam 60 × length 600 = 36000; range 9 gives 10; speed 15 gives sqrt(16) = 4; radar 3
// gives 1.301; detected 1 gives 1. 36000 / 40 × 2.6 × 1.301 / 72800 ≈ 0.042.
float salvoHitChance(const BattleState& s, int firer, int target, float range) {
    const Ship& f = s.ship(firer);
    const Ship& t = s.ship(target);
    float size = t.beam * t.length;
    float speedTerm = std::sqrt(std::fabs(t.speed + 1.0f));
    float radarTerm = f.radar * 0.15f + 0.851f;
    float sightTerm = static_cast<float>(t.detected) * 0.25f + 0.75f;
    return size / ((range + 1.0f) * speedTerm) * 2.6f * radarTerm * sightTerm / 72800.0f;
}

}  // namespace kv

// Gun orders: whether a turret group may fire, whether a target may be engaged, the dialogue of
// the gun order and of the turret assignment, and the firing of one salvo.
#include "combat/gun_orders.h"

#include <cctype>
#include <cmath>
#include <string>

#include "combat/salvo.h"
#include "sim/geometry.h"
#include "ui/contacts.h"
#include "ui/status.h"

namespace kv {

namespace {

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool validShip(const BattleState& s, int i) { return i >= 1 && i <= s.count() && i <= MAX_SHIPS; }

// The first afloat enemy ship whose name begins with the reply (already in upper case), or 0.
int findTarget(const BattleState& s, const std::string& reply) {
    const Ship& own = s.ship(s.currentShip);
    for (int t = 1; t <= s.count() && t <= MAX_SHIPS; ++t) {
        const Ship& ship = s.ship(t);
        if (ship.name.size() < reply.size()) continue;
        if (upperCase(ship.name.substr(0, reply.size())) != reply) continue;
        if (ship.flotation == 0.0f || ship.side == own.side) continue;  // passed over
        return t;
    }
    return 0;
}

}  // namespace

int checkGroupReady(const BattleState& s, int ship, int position) {
    const TurretGroup& grp = s.ship(ship).guns[static_cast<size_t>(position)];
    // Later tests override earlier ones: no turrets beats already fired beats no ammunition.
    int result = 0;
    if (grp.ammunition == 0) result = 1;
    if (grp.rateOfFire < 0.0f) result = 2;
    if (grp.turrets == 0) result = 3;
    return result;
}

int checkTarget(BattleState& s, int ship, int target, int position) {
    if (!validShip(s, target)) return 1;  // also the empty assignment
    const Ship& firer = s.ship(ship);
    const Ship& tgt = s.ship(target);
    const TurretGroup& grp = firer.guns[static_cast<size_t>(position)];

    // Only a ship in sight (or already fired on this minute) can be engaged; radar alone is not
    // enough.
    if (std::abs(tgt.detected) != 1 || tgt.flotation == 0.0f) return 1;

    float dx = tgt.x - firer.x;
    float dy = tgt.y - firer.y;
    s.fireRange = rangeOf(dx, dy);
    if (s.fireRange > grp.maxRange) return 2;

    s.relativeTargetBearing = relativeBearing(bearingOf(dx, dy), static_cast<float>(firer.course));
    const float b = s.relativeTargetBearing;
    bool inArc = false;
    if (position == 1)  // the forward arc runs from the left limit through the bow to the right
        inArc = b <= grp.trainRight || b >= grp.trainLeft;
    else
        inArc = grp.trainLeft <= b && b <= grp.trainRight;
    return inArc ? 0 : 3;
}

void gunOrder(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    const int k = s.fireDirection;
    if (k < 1 || k > GUN_GROUPS) return;
    TurretGroup& grp = s.ship(s.currentShip).guns[static_cast<size_t>(k)];
    const bool assigning = s.assignMode == 1.0f;

    int ready = checkGroupReady(s, s.currentShip, k);
    if (ready == 3) {
        con.printLine("No operating " + s.positionName[static_cast<size_t>(k)] + " turrets");
        return;
    }
    if (ready == 2 && !assigning) {
        con.printLine("Guns have already fired");
        return;
    }
    if (ready == 1) {
        con.printLine("All ammunition expended");
        return;
    }

    std::string reply = con.inputLine("Enter Target: ", false);
    if (reply.empty()) {
        if (assigning) {
            grp.assignedTarget = 0;
            s.commandKey = Key::ch('T');
            listContacts(g, 'T');
        }
        return;
    }

    int t = findTarget(s, upperCase(reply));
    if (t == 0) {
        con.printLine("Not a valid target");
        return;
    }

    s.targetShip = static_cast<int16_t>(t);
    const std::string& name = s.ship(t).name;
    switch (checkTarget(s, s.currentShip, t, k)) {
    case 1:
        con.printLine(name + " not sighted");
        return;
    case 2:
        con.printLine("Out of Range");
        return;
    case 3:
        con.printLine(name + " bears" +
                      freeFormat(std::floor(s.relativeTargetBearing + 0.5f)) +
                      "relative, out of train limits.");
        return;
    default:
        break;
    }

    if (assigning) {
        grp.assignedTarget = static_cast<int16_t>(t);
        s.commandKey = Key::ch('T');
        listContacts(g, 'T');
        return;
    }
    fireSalvo(g);
}

void fireAssignedGroups(Game& g) {
    BattleState& s = g.s;
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        s.fireDirection = static_cast<int16_t>(k);
        TurretGroup& grp = s.ship(s.currentShip).guns[static_cast<size_t>(k)];
        int ready = checkGroupReady(s, s.currentShip, k);
        if (ready == 2) continue;  // fired already this minute: the assignment stays
        if (ready != 0) {
            grp.assignedTarget = 0;
            continue;
        }
        int c = checkTarget(s, s.currentShip, grp.assignedTarget, k);
        if (c != 0) {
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

void fireSalvo(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    const int firer = s.currentShip;
    const int target = s.targetShip;
    TurretGroup& grp = s.ship(firer).guns[static_cast<size_t>(s.fireDirection)];
    Ship& tgt = s.ship(target);

    s.targetAspect = targetAspectOf(s, firer, target);
    s.hitChance = salvoHitChance(s, firer, target, s.fireRange);  // before the mark below
    tgt.detected = -1;  // later salvos at this ship this minute aim with half the chance

    // Guns times rate of fire, rounded up with a probability equal to its fraction.
    float guns = static_cast<float>(grp.turrets) * static_cast<float>(grp.gunsPerTurret);
    float shells = std::floor(guns * grp.rateOfFire + g.rnd.next());
    if (shells < 0.0f) shells = 0.0f;
    if (static_cast<float>(grp.ammunition) < shells) shells = static_cast<float>(grp.ammunition);
    s.shellsInSalvo = shells;
    grp.ammunition = static_cast<int16_t>(static_cast<float>(grp.ammunition) - shells);

    clearStatusPanel(g, 0);
    con.resetTextWindow();
    con.locate(17, 54);
    con.print("Firing on " + tgt.name.substr(0, 17));
    con.locate(18, 54);
    con.print(freeFormat(shells) + "shells fired");
    usePromptWindow(g);
    con.clearTextWindow();

    grp.rateOfFire = -grp.rateOfFire;  // fired this minute
    resolveSalvo(g);
}

float targetAspectOf(const BattleState& s, int firer, int target) {
    const Ship& f = s.ship(firer);
    const Ship& t = s.ship(target);
    return normalizeBearing(bearingOf(t.x - f.x, t.y - f.y) + 180.0f -
                            static_cast<float>(t.course));
}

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

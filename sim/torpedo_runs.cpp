// Torpedo spreads in the water, one minute at a time: each spread runs on along its course; every
// ship of its target's side may sight the wakes; a ship whose closest approach fell within the
// minute just run is hit when it lay within the spread's width, by as many torpedoes as the
// spacing of the spread and the length the ship presents allow; a spread that is spent, has passed
// every ship it could hit, has run its distance or has run into a shoal leaves the water.
#include "sim/torpedo_runs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/shell_hit.h"
#include "combat/ship_loss.h"
#include "core/geometry.h"
#include "screen/layout.h"

namespace kv {

namespace {

// Feet per nautical mile, when a miss distance is compared with the length of a ship.
constexpr float FEET_PER_MILE = 6000;
// Feet a torpedo runs per knot and minute (the spread's spacing grows with its run).
constexpr float FEET_PER_KNOT_MINUTE = 100;

float sinDeg(float a) { return std::sin(a / DEG_PER_RAD); }
float cosDeg(float a) { return std::cos(a / DEG_PER_RAD); }

// One line of what a torpedo did to `ship`, shown and told.
void effect(Game& g, int ship, const std::string& what) {
    printOwnLine(g, what);
    if (g.events) g.events->damage(g.s, ship, what);
}

// What is left of a torpedo after the effect of its hit.
enum class Then { Flood, Done };

// One ship of the group is lost when the group has one to lose; the torpedo then does no more.
Then loseOne(Game& g, int ship) {
    loseShipFromGroup(g, ship);
    return Then::Done;
}

Then keelBroken(Game& g, int ship) {
    Ship& sh = g.s.ship(ship);
    effect(g, ship, "Ship's keel broken");
    if (losesWholeShips(sh)) return loseOne(g, ship);
    sh.damage = sh.damage / 2 + 50;
    sh.damageFactor = sh.damageFactor * 2;
    return Then::Flood;
}

// A magazine of a turret group chosen at random; a group without a magazine, or one whose
// explosion would do nothing, breaks the keel instead.
Then magazineExplodes(Game& g, int ship, float n) {
    Ship& sh = g.s.ship(ship);
    TurretGroup& grp = sh.guns[static_cast<size_t>(fnRandInt(g.rnd, GUN_GROUPS))];
    if (grp.magazines < 1) return keelBroken(g, ship);
    const float ammunition = static_cast<float>(grp.ammunition);
    const float md =
        sh.damageFactor * grp.shellWeight * g.rnd.next() * ammunition / (grp.magazines * 3600);
    if (!(md > 0)) return keelBroken(g, ship);
    effect(g, ship, "Magazine Explodes");
    if (g.events) g.events->magazineExploded(g.s, ship);
    if (losesWholeShips(sh) && sh.damage + md > 100) return loseOne(g, ship);
    sh.damage = sh.damage + md / n;
    if (sh.damage > 100) {
        effect(g, ship, "Ship Explodes");
        g.con.pause(1);
    }
    if (grp.turrets > 0) grp.turrets = static_cast<int16_t>(grp.turrets - 1);
    grp.ammunition = static_cast<int16_t>(std::floor(ammunition * (1 - 1 / grp.magazines)));
    grp.magazines = grp.magazines - 1;
    return Then::Flood;
}

// The effect of a torpedo that went off, from a cascade of draws; fl is the flooding it lets in.
Then hitEffect(Game& g, int ship, float n, float& fl) {
    Ship& sh = g.s.ship(ship);
    RandomSource& rnd = g.rnd;
    if (rnd.next() < 0.16f) {
        effect(g, ship, "Engine room flooded");
        sh.maxSpeed = sh.maxSpeed - sh.maxSpeed / n * 0.2f;
        return Then::Flood;
    }
    if (rnd.next() < 0.13f) {
        effect(g, ship, "Rudder mechanism damaged");
        sh.turnRate = sh.turnRate - rnd.next() * sh.turnRate / n;
        return Then::Flood;
    }
    if (rnd.next() < 0.68f) return Then::Flood;
    if (rnd.next() < 0.25f) {
        effect(g, ship, "Boiler room flooded");
        sh.maxSpeed = sh.maxSpeed - sh.maxSpeed / n * 0.4f;
        return Then::Flood;
    }
    // A group keeps steering with the ships whose rudders work.
    if (rnd.next() < 0.33f && n == 1) {
        effect(g, ship, "Rudder Destroyed");
        sh.turnRate = 0;
        return Then::Flood;
    }
    if (rnd.next() < 0.2f) return magazineExplodes(g, ship, n);
    if (rnd.next() < 0.5f) {
        effect(g, ship, "Major flooding occurs");
        fl = fl + 0.5f + rnd.next();
        return Then::Flood;
    }
    return keelBroken(g, ship);
}

// One torpedo of spread sp striking ship s.
void torpedoHit(Game& g, const TorpedoSpread& sp, int k, int ship) {
    BattleState& s = g.s;
    Console& con = g.con;
    Ship& sh = s.ship(ship);
    startOwnLine(g);
    con.print(sh.name + "  HIT by");
    if (g.rnd.next() < 0.1f) {
        con.printLine(" DUD torpedo");
        if (g.events) g.events->torpedoHit(s, ship, k, true);
        con.tone(180, 2);
        return;
    }
    const float whole = std::floor(sp.countAndDiameter);
    const float diameter = (sp.countAndDiameter - whole) * 100;
    con.printLine(freeFormat(std::floor(diameter + 0.5f)) + "'' torpedo!");
    if (g.events) g.events->torpedoHit(s, ship, k, false);
    con.tone(330, 5);
    con.tone(500, 1);

    const float dp = sp.warhead * std::sqrt(sh.damageFactor) * (g.rnd.next() + 0.5f) / 140;
    float fl = g.rnd.next() + 0.5f;
    const float n = sh.shipsInGroup;
    if (losesWholeShips(sh) && ((100 - sh.damage) / n < dp || sh.flotation / n < fl)) {
        loseShipFromGroup(g, ship);
        return;
    }
    sh.damage = sh.damage + dp;
    // Effects are shared among the ships of a group; never fewer than one.
    if (hitEffect(g, ship, std::max(n, 1.0f), fl) == Then::Done) return;

    s.targetShip = static_cast<int16_t>(ship);
    s.floodingAmount = fl;
    s.floodingFromTorpedo = 1;
    floodShip(g);
    s.floodingFromTorpedo = 0;
}

// One minute of spread k, which is in the water.
void runSpread(Game& g, int k) {
    BattleState& s = g.s;
    TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
    sp.x = sp.x + sp.speed * sinDeg(sp.course) / 60;
    sp.y = sp.y + cosDeg(sp.course) * sp.speed / 60;

    const int target = static_cast<int>(std::nearbyint(sp.target));
    if (target < 1 || target > s.count() || target > MAX_SHIPS) {
        sp.countAndDiameter = 0;  // aimed at no ship of this battle
        return;
    }
    const int side = s.ship(target).sideIndex();
    const float minutesRun = s.battleTime - sp.launchTime + 1;
    bool threatened = false;

    for (int i = 1; i <= s.count() && i <= MAX_SHIPS; ++i) {
        Ship& sh = s.ship(i);
        if (sh.flotation == 0 || sh.sideIndex() != side) continue;
        const float dx = sh.x - sp.x, dy = sh.y - sp.y;
        const float r = rangeOf(dx, dy);
        const float b = bearingOf(dx, dy);
        // End-on a ship presents its beam, broadside its length.
        const float presented = sh.beam + (sh.length - sh.beam) * std::fabs(sinDeg(sh.course - b));
        // Sideways spacing of neighbouring torpedoes per minute run, in feet.
        const float spacing = sp.speed * sinDeg(sp.spreadAngle) * FEET_PER_KNOT_MINUTE;
        const float torpedoes = std::floor(sp.countAndDiameter);
        const float spreadWidth = spacing * (torpedoes - 1) * minutesRun;
        float closing = sp.speed - sh.speed * cosDeg(sh.course - sp.course);
        if (std::fabs(closing) < 0.1f) closing = 0.1f;
        const float tc = cosDeg(b - sp.course) * r / closing * 60;
        const float miss = sinDeg(b - sp.course) * r + sh.speed * sinDeg(sh.course - sp.course) * tc / 60;
        if (i == target) {
            sp.missDistance = miss;
            sp.timeToTarget = tc;
            sp.range = r;
            sp.bearing = normalizeBearing(b + 180);
        }

        // Certain at zero range, never at a mile and a half.
        if (g.rnd.next() * 1.5f > r) {
            setTextColour(g, 12);
            printOwnLine(g, "Torpedo wakes sighted by " + sh.name);
            setTextColour(g, 7);
            sp.wakesSighted = 1;
            if (g.events) g.events->wakesSighted(s, i, k);
            // Every ship the computer commands turns onto the tracks, whichever side it is on.
            if (g.computerCommands(sh.sideIndex())) {
                sh.evadingTorpedoes = 1;
                sh.orderedCourse = sp.course;  // runs along the tracks
            }
        }
        if (tc > -1) threatened = true;

        // Only in the minute of the closest approach, and within the spread's width.
        if (!(tc >= -1 && tc <= 0)) continue;
        if (std::fabs(miss * FEET_PER_MILE) > presented / 2 + spreadWidth / 2) continue;
        int hits = static_cast<int>(std::floor(g.rnd.next() + presented / (spacing * minutesRun + 1)));
        if (hits > static_cast<int>(torpedoes)) hits = static_cast<int>(torpedoes);
        if (hits < 0) hits = 0;
        if (hits == 0) {
            printOwnLine(g, "Torpedo wakes miss " + sh.name);
            continue;
        }
        for (int h = 0; h < hits; ++h) torpedoHit(g, sp, k, i);
        // A dud counts as a hit: it is gone from the spread all the same.
        sp.countAndDiameter = sp.countAndDiameter - static_cast<float>(hits);
        if (sp.countAndDiameter < 1) {
            sp.countAndDiameter = 0;
            return;
        }
    }

    const std::string& name = s.ship(target).name;
    if (!threatened) {
        printOwnLine(g, "Torpedoes fired at " + name + " miss");
        sp.countAndDiameter = 0;
    }
    if (sp.endTime <= s.battleTime) {
        sp.countAndDiameter = 0;
        printOwnLine(g, "Torpedoes fired at " + name + " reach end of run");
    }
    const int shoals = std::min<int>(s.shoalCount, MAX_SHOALS);
    for (int j = 1; j <= shoals; ++j) {
        const auto q = static_cast<size_t>(j);
        const float ex = sp.x - s.shoalX[q], ey = sp.y - s.shoalY[q];
        if (ex * ex + ey * ey < s.shoalRadiusSquared[q]) sp.countAndDiameter = 0;
    }
}

}  // namespace

void runTorpedoPhase(Game& g) {
    BattleState& s = g.s;
    s.torpedoesRunning = 0;
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
        if (!(sp.countAndDiameter > 1)) {
            sp.countAndDiameter = 0;
            continue;
        }
        s.torpedoesRunning = -1;
        runSpread(g, k);
        if (!sp.inUse() && g.events) g.events->spreadEnded(s, k);
    }
}

}  // namespace kv

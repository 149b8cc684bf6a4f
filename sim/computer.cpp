// The computer opponent: one ship's orders in one turn. Gunfire at the best target of each turret
// group, at most one torpedo spread, a course toward (or, when badly damaged, away from) the
// enemy at full speed, and a turn away from any shoal too close. Only enemies in sight count.
#include "sim/computer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "combat/gun_orders.h"
#include "combat/salvo.h"
#include "core/geometry.h"

namespace kv {

namespace {

constexpr float kBestRange = 100;      // best range a target search starts from
constexpr float kDropped = 100;        // aiRange of a ship dropped from the torpedo choice
constexpr float kTorpedoReach = 99;    // torpedo targets lie at most this far
constexpr float kAground = 500;        // flotation above which a ship is aground
constexpr float kNoSteering = 500;     // own damageFactor above which the ship does not steer
constexpr float kCoveredMiss = 0.15f;  // a running spread this close already covers its target

float sinDeg(float a) { return std::sin(a / DEG_PER_RAD); }
float cosDeg(float a) { return std::cos(a / DEG_PER_RAD); }
float sgn(float v) { return static_cast<float>((v > 0) - (v < 0)); }

// The turret group's arc: the forward one runs from its left limit through the bow to its right.
bool inArc(const TurretGroup& grp, int group, float bearing) {
    if (group == 1) return bearing <= grp.trainRight || bearing >= grp.trainLeft;
    return grp.trainLeft <= bearing && bearing <= grp.trainRight;
}

// Range and bearing from the bow of every enemy in sight; -1 for every other ship.
void buildCandidates(BattleState& s, int own) {
    const Ship& me = s.ship(own);
    for (int j = 1; j <= s.count(); ++j) {
        Ship& c = s.ship(j);
        if (c.side == 0 && std::abs(c.detected) == 1 && c.flotation > 0) {
            const float dx = c.x - me.x, dy = c.y - me.y;
            c.aiRange = rangeOf(dx, dy);
            c.aiBearing = normalizeBearing(bearingOf(dx, dy) - me.course + 360);
        } else {
            c.aiRange = -1;
        }
    }
}

struct GroupTargets {
    int fresh = 0;    // nearest in the arc not yet fired on this minute
    int nearest = 0;  // nearest in the arc still in action, or not yet fired on
};

GroupTargets searchTargets(const BattleState& s, const TurretGroup& grp, int group) {
    GroupTargets t;
    float freshRange = kBestRange, nearestRange = kBestRange;
    for (int j = 1; j <= s.count(); ++j) {
        const Ship& c = s.ship(j);
        if (c.aiRange == -1) continue;
        if (c.damage > 100 && c.flotation > kAground) continue;  // a wreck aground
        if (!inArc(grp, group, c.aiBearing)) continue;
        if (c.aiRange < nearestRange && (c.damage < 100 || c.detected == 1)) {
            t.nearest = j;
            nearestRange = c.aiRange;
        }
        if (c.detected == 1 && c.aiRange < freshRange) {
            t.fresh = j;
            freshRange = c.aiRange;
        }
    }
    return t;
}

// Every group with shells to fire picks its target and fires; the first group whose search
// finds an enemy names the ship to steer for. Returns that ship, or 0.
int fireGuns(Game& g, int own) {
    BattleState& s = g.s;
    int maneuverTarget = 0;
    for (int group = 1; group <= GUN_GROUPS; ++group) {
        s.salvo.fireDirection = static_cast<int16_t>(group);
        TurretGroup& grp = s.ship(own).guns[static_cast<size_t>(group)];
        const float guns = static_cast<float>(grp.turrets) * static_cast<float>(grp.gunsPerTurret);
        float shells = std::floor(guns * grp.rateOfFire + g.rnd.next());
        if (static_cast<float>(grp.ammunition) < shells) shells = static_cast<float>(grp.ammunition);
        s.salvo.shellsInSalvo = shells;
        if (shells <= 0) continue;

        const GroupTargets found = searchTargets(s, grp, group);
        if (maneuverTarget == 0) maneuverTarget = found.fresh;
        if (maneuverTarget == 0) maneuverTarget = found.nearest;

        const auto reach = [&](int t) { return t != 0 && s.ship(t).aiRange <= grp.maxRange; };
        int target = 0;
        if (group <= 2 && reach(found.fresh)) target = found.fresh;
        else if (reach(found.nearest)) target = found.nearest;
        if (target == 0) continue;

        // The computer announces nothing before its salvo and leaves the group unmarked.
        aimSalvo(s, own, group, target, s.ship(target).aiRange);
        grp.ammunition = static_cast<int16_t>(static_cast<float>(grp.ammunition) - shells);
        s.currentShip = static_cast<int16_t>(own);
        resolveSalvo(g);
    }
    return maneuverTarget;
}

// The enemies a torpedo attack may choose from, in ship order, with their values (long, slow
// and near is best). A choice takes the first ship of the highest value above 0 among those not
// yet dropped; a heavy ship (damage factor above 50) is considered only one time in five, drawn
// each time the choice is made.
class TorpedoChoice {
public:
    explicit TorpedoChoice(const BattleState& s) {
        for (int j = 1; j <= s.count(); ++j) {
            const Ship& c = s.ship(j);
            if (c.side == 1 || c.aiRange == -1 || c.aiRange > kTorpedoReach) continue;
            if (c.flotation > kAground || c.damageFactor == 0) continue;
            const bool heavy = c.damageFactor > 50;
            options_[static_cast<size_t>(count_++)] =
                {j, c.length / std::sqrt(c.speed * c.aiRange + 1), heavy, false};
            anyHeavy_ = anyHeavy_ || heavy;
        }
        if (anyHeavy_) return;
        // Without heavy ships nothing is drawn and the choices come in order of value, the
        // first ship of equal values first: ranked once.
        for (int k = 0; k < count_; ++k) {
            if (!(options_[static_cast<size_t>(k)].value > 0)) continue;
            int at = ranked_++;
            while (at > 0 && value(ranking_[static_cast<size_t>(at - 1)]) < value(k)) {
                ranking_[static_cast<size_t>(at)] = ranking_[static_cast<size_t>(at - 1)];
                --at;
            }
            ranking_[static_cast<size_t>(at)] = k;
        }
    }

    // The next choice (the ship is then out of the running for this turn), or 0.
    int next(RandomSource& rnd) {
        if (!anyHeavy_) {
            if (nextRanked_ >= ranked_) return 0;
            return options_[static_cast<size_t>(ranking_[static_cast<size_t>(nextRanked_++)])].ship;
        }
        int best = -1;
        float bestValue = 0;
        for (int k = 0; k < count_; ++k) {
            const Option& o = options_[static_cast<size_t>(k)];
            if (o.chosen) continue;
            if (o.heavy && !(rnd.next() <= 0.2f)) continue;
            if (o.value > bestValue) {
                bestValue = o.value;
                best = k;
            }
        }
        if (best < 0) return 0;
        options_[static_cast<size_t>(best)].chosen = true;
        return options_[static_cast<size_t>(best)].ship;
    }

private:
    struct Option {
        int ship;
        float value;
        bool heavy;
        bool chosen;
    };
    float value(int k) const { return options_[static_cast<size_t>(k)].value; }

    std::array<Option, MAX_SHIPS + 1> options_{};
    std::array<int, MAX_SHIPS + 1> ranking_{};
    int count_ = 0, ranked_ = 0, nextRanked_ = 0;
    bool anyHeavy_ = false;
};

// Ships that a running spread already covers well: a small expected miss, not yet past.
std::array<bool, MAX_SHIPS + 1> coveredTargets(const BattleState& s) {
    std::array<bool, MAX_SHIPS + 1> covered{};
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        const TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
        if (sp.countAndDiameter > 1 && std::abs(sp.missDistance) < kCoveredMiss &&
            sp.timeToTarget > 0 && sp.target >= 1 && sp.target <= MAX_SHIPS &&
            sp.target == std::floor(sp.target))
            covered[static_cast<size_t>(sp.target)] = true;
    }
    return covered;
}

int freeSlot(const BattleState& s) {
    for (int k = 1; k <= MAX_SPREADS; ++k)
        if (s.spreads[static_cast<size_t>(k)].countAndDiameter < 0.5f) return k;
    return 0;
}

// At most one spread, at the best target the torpedoes can reach. A target they cannot reach
// (out of sight, crossing too fast, running away at least as fast as the torpedoes, or beyond
// their run) is dropped for this turn and the next best is tried.
void torpedoAttack(Game& g, int own) {
    BattleState& s = g.s;
    Ship& me = s.ship(own);
    TorpedoBattery& bat = me.torpedoes;
    if (bat.loaded == 0) return;
    TorpedoChoice choice(s);
    const std::array<bool, MAX_SHIPS + 1> covered = coveredTargets(s);
    const int slot = freeSlot(s);  // the same for every choice of this turn
    for (;;) {
        const int t = choice.next(g.rnd);
        if (t == 0) return;
        Ship& tgt = s.ship(t);
        const auto drop = [&tgt] { tgt.aiRange = kDropped; };
        if (covered[static_cast<size_t>(t)]) {
            drop();
            continue;
        }
        if (slot == 0) return;

        if (bat.highSpeed <= 0) {
            if (bat.lowSpeed > 0) {
                bat.highSpeed = bat.lowSpeed;
                bat.highRun = bat.lowRun;
            } else {
                bat.highSpeed = 36;
                bat.highRun = 10;
            }
        }
        const float torpedoSpeed = bat.highSpeed;
        const float longestRun = bat.highRun;

        // The target's course measured from the line of sight.
        const float a = tgt.course - tgt.aiBearing - me.course;
        const float x = tgt.speed * sinDeg(a) / torpedoSpeed;
        // At exactly 1 the torpedoes would have to run parallel to the target: no solution.
        if (tgt.aiRange > s.visibility || std::abs(x) >= 1) {
            drop();
            continue;
        }
        const float lead = fnArcSinDeg(x);
        const float closing = cosDeg(lead) * torpedoSpeed - tgt.speed * cosDeg(a);
        if (!(closing > 0)) {  // the torpedoes would never close the target
            drop();
            continue;
        }
        float track = std::abs(a + 180);
        if (track > 180) track = 360 - track;
        track = std::abs(lead) + track;
        const float presented = tgt.beam + (tgt.length - tgt.beam) * std::abs(sinDeg(track));
        const float runTime = tgt.aiRange / closing * 60;
        if (runTime > longestRun) {
            drop();
            continue;
        }

        // A target that cannot move gets every torpedo its flotation is worth, all on one track.
        const bool immobile = tgt.maxSpeed + tgt.speed == 0;
        float n = immobile ? std::floor(tgt.flotation + 0.5f) : 6;
        if (n > bat.loaded) n = std::floor(bat.loaded);
        if (n < 1) return;  // nothing whole to launch

        TorpedoSpread& sp = s.spreads[static_cast<size_t>(slot)];
        sp.endTime = std::floor(longestRun + 0.5f) + s.battleTime;
        sp.target = static_cast<float>(t);
        sp.course = normalizeBearing(tgt.aiBearing + lead + me.course);
        sp.x = me.x;
        sp.y = me.y;
        sp.launchTime = s.battleTime;
        sp.spreadAngle = immobile ? 0 : presented / ((runTime + 0.5f) * torpedoSpeed) * 0.6f;
        sp.speed = torpedoSpeed;
        sp.range = tgt.aiRange;
        sp.bearing = normalizeBearing(tgt.aiBearing + me.course + 180);
        sp.wakesSighted = 0;
        sp.timeToTarget = runTime;
        sp.warhead = bat.warhead;
        sp.countAndDiameter = bat.diameter / 100 + n;
        sp.missDistance = 0;
        bat.loaded -= n;
        if (g.events) g.events->torpedoesLaunched(s, own, slot);
        return;
    }
}

// Toward the ship to steer for with a lead for its motion, widened so that the aft turrets bear;
// away from it when badly damaged. A ship that has just turned onto torpedo tracks keeps that
// course for this turn. Always full speed.
void steer(BattleState& s, int own, int maneuverTarget) {
    Ship& me = s.ship(own);
    if (me.damageFactor <= kNoSteering && maneuverTarget != 0 && me.aiShoalTurns <= 0) {
        const Ship& m = s.ship(maneuverTarget);
        const float b = bearingOf(m.x - me.x, m.y - me.y);
        float lead = fnArcSinDeg(m.speed * sinDeg(m.course - b) / (me.speed + 0.00001f));
        const TurretGroup& aft = me.guns[2];
        if (aft.turrets > 0 && std::abs(lead) < aft.trainLeft + 5)
            lead = sgn(lead) * (aft.trainLeft + 5);
        float heading = b + lead;
        if (me.damage > 75) heading = b - 180;
        else if (me.damage > 50) heading = b + lead - 180;
        if (me.evadingTorpedoes != 0) me.evadingTorpedoes = 0;
        else me.orderedCourse = normalizeBearing(heading);
    }
    me.orderedSpeed = me.maxSpeed;
    if (me.aiShoalTurns > 0) me.aiShoalTurns -= 1;
}

// The angle between two courses as this rule measures it: above 240 counts the other way round.
float offBy(float course, float heading) {
    float d = std::abs(course - heading);
    if (d > 240) d = 360 - d;
    return d;
}

}  // namespace

void avoidShoals(BattleState& s, int own) {
    Ship& me = s.ship(own);
    float best = 10, shoalBrg = 0;
    const int count = std::min<int>(s.shoalCount, MAX_SHOALS);
    for (int k = 1; k <= count; ++k) {
        const auto i = static_cast<size_t>(k);
        const float dx = s.shoalX[i] - me.x, dy = s.shoalY[i] - me.y;
        // A shoal whose edge lies clearly beyond the best so far is passed over without the
        // square roots (the radius is at most (r2 + 1) / 2).
        const float r2 = s.shoalRadiusSquared[i];
        const float reach = best + (r2 + 1) / 2 + 0.01f;
        if (reach > 0 && dx * dx + dy * dy > reach * reach * 1.001f) continue;
        const float d = rangeOf(dx, dy) - std::sqrt(r2);
        if (d < best) {
            best = d;
            shoalBrg = bearingOf(dx, dy);  // only the nearest shoal's bearing is used
        }
    }
    if (best > 1.3f) return;
    const float e = std::abs(me.orderedCourse - shoalBrg);
    if (e > 120 && e < 240) return;  // already heading away
    me.aiShoalTurns = 2;
    const float a1 = offBy(me.orderedCourse, shoalBrg - 120);
    const float a2 = offBy(me.orderedCourse, shoalBrg + 120);
    me.orderedCourse = normalizeBearing(a1 < a2 ? shoalBrg - 120 : shoalBrg + 120);
}

bool beginComputerShipTurn(Game& g, int ship) {
    BattleState& s = g.s;
    if (s.surpriseMinutes > 0) {  // surprised: nothing but keeping clear of the shoals
        avoidShoals(s, ship);
        return false;
    }
    if (s.computerJustMoved == 0) {
        g.con.resetTextWindow();
        g.con.cls();
    }
    s.computerJustMoved = 1;
    s.lastOrderedShip = static_cast<int16_t>(ship);
    return true;
}

void computerShipTurn(Game& g, int ship) {
    if (!beginComputerShipTurn(g, ship)) return;
    BattleState& s = g.s;
    buildCandidates(s, ship);
    const int maneuverTarget = fireGuns(g, ship);
    torpedoAttack(g, ship);
    steer(s, ship, maneuverTarget);
    avoidShoals(s, ship);
}

}  // namespace kv

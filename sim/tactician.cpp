// The tactician: a computer opponent that fights each ship as its captain would. It works out from
// the gunnery rules themselves (hit chance, penetration, damage per hit) the range at which its
// guns hurt its target most and the target's hurt it least, and steers to hold that range with
// as many turret groups bearing as it can. Each group fires where its shells do the most damage
// toward putting a ship out of action; torpedoes go with the setting whose run reaches, in a
// spread wide enough for the target's freedom to turn, never across the path of its own ships.
// Badly damaged ships, or a force clearly beaten, open the range; a force clearly the stronger
// presses in to finish the enemy. Light ships keep out of reach of heavy guns; crippled enemies
// still afloat get the shells no ship in action can use.
//
// It acts only through the orders a player has (the salvo and launch records, course and speed)
// and reads only what its side may know: its own ships; the particulars and damage of the enemy's
// ships, as the ship data screen shows them; and where the enemies it has in sight or on radar
// are. Every decision follows from the state; the
// only draws are the rules' own (shells per salvo, and what the salvos do).
#include "sim/tactician.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "combat/gun_orders.h"
#include "combat/salvo.h"
#include "core/geometry.h"
#include "sim/computer.h"

namespace kv {

namespace {

// ---- Tuning ---------------------------------------------------------------------------------

// The gun band. Ranges compared (miles) for the damage each side would do to the other.
constexpr std::array<float, 20> kBandRanges = {1,  1.5f, 2,  2.5f, 3,  4,  5,  6,  7,  8,
                                               9,  10,   11, 12,   13, 14, 16, 18, 20, 22};
// Our guns still "hurt" at a range where they do at least this share of their best damage.
constexpr float kUsefulShare = 0.1f;
// An immune zone: the enemy does at most this share of the damage we do to it.
constexpr float kImmuneShare = 0.2f;
// We outgun the target when, at our best range, we do this much more damage than it does to us.
constexpr float kOutgunRatio = 1.25f;
// Minutes looked ahead for the range a course makes.
constexpr float kLookAhead = 3;
// Our guns still reach at a range where they do this share of their best damage.
constexpr float kReachShare = 0.05f;
// The enemy's torpedoes are kept at this share of their longest reach, plus a mile, as long as
// our guns still reach it from there.
constexpr float kTorpedoDangerShare = 1.0f;

// Withdrawal: own damage (percent) from which a ship opens the range, and the share of the
// enemy's strength in sight below which the whole force does.
constexpr float kWithdrawDamage = 75;
constexpr float kBeatenShare = 0.9f;
// Pressing in: once the enemies in sight are below this share of our strength, a ship closes to
// this range (miles) to finish them.
constexpr float kPressShare = 0.85f;
constexpr float kPressRange = 2;

// Steering: weights of the turret groups bearing, of closing or opening the range, of showing the
// broadside and of the turn needed (per 180 degrees).
constexpr float kFireWeight = 1.0f;
constexpr float kRangeWeight = 1.2f;
constexpr float kBroadsideWeight = 0.1f;
constexpr float kTurnWeight = 0.15f;
// Sighted wakes nearer than this (miles) make a ship comb their tracks.
constexpr float kWakeDanger = 3.0f;
constexpr float kCombWeight = 2.0f;

// Gunfire: damage of a shell that does not penetrate, and of a near miss, against a penetrating
// hit's (the hull damage rules divide by 5, a near miss by 10). A near miss is as likely as a hit.
constexpr float kNonPenetrating = 0.2f;
constexpr float kNearMiss = 0.1f;
// Guns go where they bring a ship nearest to being out of action: the damage still needed counts,
// but never as less than this (percent), so that a later salvo at a ship already fired on this
// minute (half the chance) does not usually win over a fresh one.
constexpr float kLeastToFinish = 60;
// A crippled ship afloat can still be sunk: fire at it is worth this share of fire at a ship in
// action.
constexpr float kCrippledWorth = 0.01f;

// Torpedoes: the run must reach the target within this share of the setting's longest run; the
// target may wander sideways by this share of the distance it steams while they run; a spread
// has at most this many torpedoes and is fired only with at least this chance of a hit.
constexpr float kRunMargin = 0.85f;
constexpr float kWander = 0.15f;
constexpr int kMostInSpread = 8;
constexpr float kLeastTorpedoChance = 0.1f;
// Own ships must stay this far (miles) off a spread's path while it runs.
constexpr float kOwnClearance = 0.7f;
// A light ship (guns below this calibre) closes to this share of its torpedoes' longest reach
// while it has a spread loaded, and turns away once half its tubes are empty; it keeps outside
// this share of the reach of the enemy's heavy guns.
constexpr float kLightCalibre = 5.5f;
constexpr float kAttackShare = 1.0f;
constexpr float kHeavyKeepOff = 1.15f;

constexpr float kAground = 500;  // flotation above which a ship is aground
constexpr float FEET_PER_MILE = 6000;
constexpr float FEET_PER_KNOT_MINUTE = 100;

float sinDeg(float a) { return std::sin(a / DEG_PER_RAD); }
float cosDeg(float a) { return std::cos(a / DEG_PER_RAD); }

// The smaller angle between two bearings, 0 to 180.
float angleBetween(float a, float b) {
    float d = std::fabs(normalizeBearing(a - b));
    return d > 180 ? 360 - d : d;
}

bool inArc(const TurretGroup& grp, int group, float bearing) {
    if (group == 1) return bearing <= grp.trainRight || bearing >= grp.trainLeft;
    return grp.trainLeft <= bearing && bearing <= grp.trainRight;
}

bool inAction(const Ship& sh) { return sh.flotation > 0 && sh.damage < 100; }

// ---- What the gunnery rules promise -----------------------------------------------------------

// The chance that a shell whose penetration is p (before its random factor of 0.87 to 1.13)
// defeats the armour; armour beyond 10 inches counts half.
float defeatChance(float p, float armour) {
    if (p <= 0) return 0;
    const float e = armour > 10 ? (armour - 10) / 2 + 10 : armour;
    return std::clamp((1.13f - e / p) / 0.26f, 0.0f, 1.0f);
}

// A group's guns as the penetration rules see them, worked out once for all ranges and targets.
struct Gun {
    float shells = 0;     // a minute
    float maxRange = 0;
    float weight = 0;     // pounds a shell
    float belt = 0, fall = 1;  // belt penetration at point blank (inches), miles to fall by e
    float deck = 0;       // deck penetration a mile of range (inches)
};

float shellsPerMinute(const TurretGroup& grp) {
    if (grp.ammunition <= 0) return 0;
    return static_cast<float>(grp.turrets) * static_cast<float>(grp.gunsPerTurret) *
           std::fabs(grp.rateOfFire);
}

Gun gunOf(const TurretGroup& grp) {
    Gun g;
    const float c = grp.calibre;
    const float len = static_cast<float>(grp.barrelLength);
    if (c <= 0) return g;
    g.shells = shellsPerMinute(grp);
    g.maxRange = grp.maxRange;
    g.weight = grp.shellWeight;
    float a = c * 1.393f, b = c * 0.939f;
    if (std::fabs(c - 11.07f) < 0.1f && std::fabs(len - 50.0f) < 1.5f) a = 17.2f;
    if (std::fabs(c - 12.99f) < 0.1f && std::fabs(len - 50.44f) < 1.0f) {
        a = 20.1f;
        b = 15.18f;
    }
    if (std::fabs(c - 12.0f) < 0.05f && std::fabs(len - 49.7f) < 0.5f) b = 13.75f;
    const float barrel = std::pow(std::max(len, 1.0f) / 45.0f, 0.75f);
    g.belt = a * barrel;
    g.fall = b;
    g.deck = std::pow(c, 1.25f) / 90 * barrel;
    return g;
}

// The chance that a hit penetrates the target at range r: deck hits (their share grows with the
// range) against the deck, the others against the belt.
float penetrationChance(const Gun& gun, const Ship& tgt, float r) {
    const float deckShare =
        gun.maxRange > 0 ? std::clamp((r / gun.maxRange * 0.76f - 0.1f) / 2, 0.0f, 1.0f) : 0;
    const float belt = defeatChance(gun.belt * std::exp(-r / gun.fall), tgt.beltArmor);
    const float deck = deckShare > 0 ? defeatChance(r * gun.deck, tgt.deckArmor) : 0;
    return deckShare * deck + (1 - deckShare) * belt;
}

// The hit chance of a salvo at range r at a target steaming at `speed`, first salvo of the
// minute at a ship in sight.
float bandHitChance(const Ship& firer, const Ship& tgt, float r, float speed) {
    return tgt.beam * tgt.length / ((r + 1) * std::sqrt(std::fabs(speed + 1))) * 2.6f *
           (firer.radar * 0.15f + 0.851f) / 72800;
}

// Mean damage (percent of the target) that one minute of the group's fire does, given the hit
// chance: hits, near misses, penetrating or not.
float groupDamage(const Gun& gun, const Ship& tgt, float r, float hitChance) {
    if (gun.shells <= 0 || r > gun.maxRange) return 0;
    const float pen = penetrationChance(gun, tgt, r);
    const float perHit = tgt.damageFactor * gun.weight / 3600 / std::max(1.0f, tgt.shipsInGroup);
    return gun.shells * std::min(hitChance, 0.5f) * perHit *
           (pen + kNonPenetrating * (1 - pen) + kNearMiss);
}

float shipDamageAt(const std::array<Gun, GUN_GROUPS>& guns, const Ship& firer, const Ship& tgt,
                   float r) {
    const float hc = bandHitChance(firer, tgt, r, tgt.maxSpeed);
    float d = 0;
    for (const Gun& gun : guns) d += groupDamage(gun, tgt, r, hc);
    return d;
}

std::array<Gun, GUN_GROUPS> gunsOf(const Ship& sh) {
    std::array<Gun, GUN_GROUPS> guns;
    for (int k = 1; k <= GUN_GROUPS; ++k)
        guns[static_cast<size_t>(k - 1)] = gunOf(sh.guns[static_cast<size_t>(k)]);
    return guns;
}

// The longest distance the battery's torpedoes run (miles), 0 without torpedoes.
float torpedoReach(const TorpedoBattery& b) {
    if (b.mounts <= 0 || b.tubesPerMount <= 0) return 0;
    float reach = std::max({b.lowSpeed * b.lowRun, b.mediumSpeed * static_cast<float>(b.mediumRun),
                            b.highSpeed * b.highRun}) / 60;
    if (b.lowSpeed <= 0) reach = std::max(reach, 36.0f * 12 / 60);  // the default low setting
    return reach;
}

// The longest reach (miles) of the ship's heavy guns (of a light ship's calibre or more), 0
// without any.
float heavyGunReach(const Ship& sh) {
    float reach = 0;
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        const TurretGroup& grp = sh.guns[static_cast<size_t>(k)];
        if (grp.turrets > 0 && grp.calibre >= kLightCalibre) reach = std::max(reach, grp.maxRange);
    }
    return reach;
}

float largestCalibre(const Ship& sh) {
    float c = 0;
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        const TurretGroup& grp = sh.guns[static_cast<size_t>(k)];
        if (grp.turrets > 0) c = std::max(c, grp.calibre);
    }
    return c;
}

// ---- The gun band, remembered ------------------------------------------------------------------

// The particulars the band depends on, of both ships.
constexpr size_t kShipKey = 4 * 8 + 8 + 6;
using BandKey = std::array<float, 2 * kShipKey>;

void putShip(const Ship& sh, float* k) {
    for (int g = 1; g <= GUN_GROUPS; ++g) {
        const TurretGroup& grp = sh.guns[static_cast<size_t>(g)];
        *k++ = grp.turrets;
        *k++ = grp.gunsPerTurret;
        *k++ = std::fabs(grp.rateOfFire);
        *k++ = grp.ammunition > 0 ? 1 : 0;
        *k++ = grp.calibre;
        *k++ = grp.maxRange;
        *k++ = grp.shellWeight;
        *k++ = grp.barrelLength;
    }
    *k++ = sh.beam;
    *k++ = sh.length;
    *k++ = sh.beltArmor;
    *k++ = sh.deckArmor;
    *k++ = sh.damageFactor;
    *k++ = sh.shipsInGroup;
    *k++ = sh.radar;
    *k++ = sh.maxSpeed;
    const TorpedoBattery& b = sh.torpedoes;
    *k++ = b.mounts;
    *k++ = b.tubesPerMount;
    *k++ = b.lowSpeed * b.lowRun;
    *k++ = b.mediumSpeed * static_cast<float>(b.mediumRun);
    *k++ = b.highSpeed * b.highRun;
    *k++ = b.lowSpeed;
}

// The range to hold against the target from the rules' own figures: inside an immune zone when
// there is one; when we outgun the target, where we gain most on it; otherwise as far off as our
// guns still hurt, and outside the reach of its torpedoes when our guns hurt from there.
// 0 when our guns cannot hurt it at all.
float computeBand(const Ship& me, const Ship& tgt) {
    std::array<float, kBandRanges.size()> mine{}, theirs{};
    const std::array<Gun, GUN_GROUPS> ours = gunsOf(me), its = gunsOf(tgt);
    float bestMine = 0;
    size_t best = 0;
    for (size_t i = 0; i < kBandRanges.size(); ++i) {
        mine[i] = shipDamageAt(ours, me, tgt, kBandRanges[i]);
        theirs[i] = shipDamageAt(its, tgt, me, kBandRanges[i]);
        if (mine[i] > bestMine) {
            bestMine = mine[i];
            best = i;
        }
    }
    if (bestMine <= 0) return 0;
    const auto useful = [&](size_t i) { return mine[i] >= kUsefulShare * bestMine; };

    float immune = -1, immuneMine = 0;
    for (size_t i = 0; i < kBandRanges.size(); ++i) {
        if (useful(i) && theirs[i] <= kImmuneShare * mine[i] && mine[i] > immuneMine) {
            immuneMine = mine[i];
            immune = kBandRanges[i];
        }
    }
    float wanted = 0;
    if (immune > 0) {
        wanted = immune;
    } else if (mine[best] > kOutgunRatio * theirs[best]) {
        float gain = -1;
        for (size_t i = 0; i < kBandRanges.size(); ++i) {
            if (useful(i) && mine[i] - theirs[i] > gain) {
                gain = mine[i] - theirs[i];
                wanted = kBandRanges[i];
            }
        }
    } else {
        for (size_t i = 0; i < kBandRanges.size(); ++i)
            if (useful(i)) wanted = kBandRanges[i];
    }
    // Out of reach of the enemy's torpedoes, as long as our guns still reach it there.
    const float danger = torpedoReach(tgt.torpedoes) * kTorpedoDangerShare + 1;
    if (danger > wanted) {
        for (size_t i = 0; i < kBandRanges.size(); ++i) {
            if (mine[i] > kReachShare * bestMine)
                wanted = std::max(wanted, std::min(kBandRanges[i], danger));
        }
    }
    return wanted;
}

// A pure function of the particulars, remembered per thread: the same answer as computing it.
float gunBand(const Ship& me, const Ship& tgt) {
    struct Entry {
        BandKey key;
        float band;
        bool used;
    };
    static thread_local std::array<Entry, 256> memo{};
    BandKey key;
    putShip(me, key.data());
    putShip(tgt, key.data() + kShipKey);
    // Every third figure spreads the entries well enough; the whole key decides a match.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < key.size(); i += 3) {
        uint32_t bits = 0;
        std::memcpy(&bits, &key[i], sizeof bits);
        h = (h ^ bits) * 16777619u;
    }
    Entry& e = memo[(h ^ (h >> 16)) & (memo.size() - 1)];
    if (e.used && e.key == key) return e.band;
    e.key = key;
    e.band = computeBand(me, tgt);
    e.used = true;
    return e.band;
}

// ---- One turn ---------------------------------------------------------------------------------

struct Contact {
    int ship = 0;
    float range = 0;
    float dx = 0, dy = 0;
    // The compass bearing from our ship, worked out when first needed.
    float bearing() const {
        if (bearing_ < 0) bearing_ = bearingOf(dx, dy);
        return bearing_;
    }
    mutable float bearing_ = -1;
};

struct View {
    std::array<Contact, MAX_SHIPS> enemies{};  // in sight or on radar, afloat
    int count = 0;
};

View lookAround(const BattleState& s, int own) {
    View v;
    const Ship& me = s.ship(own);
    for (int j = 1; j <= s.count(); ++j) {
        const Ship& c = s.ship(j);
        if (c.side != 0 || c.detected == 0 || c.flotation <= 0) continue;
        const float dx = c.x - me.x, dy = c.y - me.y;
        v.enemies[static_cast<size_t>(v.count++)] = {j, rangeOf(dx, dy), dx, dy};
    }
    return v;
}

bool sighted(const Ship& c) { return std::abs(c.detected) == 1; }

// A ship's worth in the balance of forces: its size (the damage rules give small ships a large
// damage factor), and what is left of it.
float strength(const Ship& sh) {
    if (!inAction(sh)) return 0;
    return (100 - sh.damage) / std::max(1.0f, std::fabs(sh.damageFactor)) *
           std::max(1.0f, sh.shipsInGroup);
}

// How the fight stands for a ship: holding the band, opening the range (itself badly damaged,
// or its force much the weaker than the enemies in sight) or pressing in on a weaker enemy.
enum class Stance { Hold, Withdraw, Press };

Stance stanceOf(const BattleState& s, int own, const View& v) {
    if (s.ship(own).damage > kWithdrawDamage) return Stance::Withdraw;
    float ours = 0, theirs = 0;
    for (int j = 1; j <= s.count(); ++j)
        if (s.ship(j).side == 1) ours += strength(s.ship(j));
    for (int k = 0; k < v.count; ++k)
        theirs += strength(s.ship(v.enemies[static_cast<size_t>(k)].ship));
    if (theirs > 0 && ours < kBeatenShare * theirs) return Stance::Withdraw;
    if (theirs < kPressShare * ours) return Stance::Press;
    return Stance::Hold;
}

// Each group with shells fires at the ship in its arc and reach where its shells bring a ship
// nearest to being put out of action, never at a ship already out of action. Returns the ship
// the most telling group fired at, or 0.
int fireGuns(Game& g, int own, const View& v) {
    BattleState& s = g.s;
    int mainTarget = 0;
    float mainValue = 0;
    for (int group = 1; group <= GUN_GROUPS; ++group) {
        TurretGroup& grp = s.ship(own).guns[static_cast<size_t>(group)];
        if (grp.turrets <= 0 || grp.ammunition <= 0) continue;
        const float guns = static_cast<float>(grp.turrets) * static_cast<float>(grp.gunsPerTurret);
        float shells = std::floor(guns * std::fabs(grp.rateOfFire) + g.rnd.next());
        shells = std::min(shells, static_cast<float>(grp.ammunition));
        if (shells <= 0) continue;

        const Ship& me = s.ship(own);
        const Gun gun = gunOf(grp);
        int target = 0;
        float targetRange = 0, bestValue = 0;
        for (int k = 0; k < v.count; ++k) {
            const Contact& c = v.enemies[static_cast<size_t>(k)];
            const Ship& t = s.ship(c.ship);
            if (!sighted(t) || c.range > grp.maxRange) continue;
            if (!inArc(grp, group, normalizeBearing(c.bearing() - me.course + 360))) continue;
            const float hc = salvoHitChance(s, own, c.ship, c.range);
            const float value = groupDamage(gun, t, c.range, hc) /
                                std::max(kLeastToFinish, 100 - t.damage) *
                                (inAction(t) ? 1.0f : kCrippledWorth);
            if (value > bestValue) {
                bestValue = value;
                target = c.ship;
                targetRange = c.range;
            }
        }
        if (target == 0) continue;
        if (bestValue > mainValue && inAction(s.ship(target))) {
            mainValue = bestValue;
            mainTarget = target;
        }
        s.salvo.fireDirection = static_cast<int16_t>(group);
        s.salvo.shellsInSalvo = shells;
        aimSalvo(s, own, group, target, targetRange);
        grp.ammunition = static_cast<int16_t>(static_cast<float>(grp.ammunition) - shells);
        s.currentShip = static_cast<int16_t>(own);
        resolveSalvo(g);
    }
    return mainTarget;
}

int freeSlot(const BattleState& s) {
    for (int k = 1; k <= MAX_SPREADS; ++k)
        if (s.spreads[static_cast<size_t>(k)].countAndDiameter <= 0) return k;
    return 0;
}

// Whether a spread on `course` at `speed` knots for `minutes`, `halfAngle` degrees either side,
// would pass within the clearance of one of our own ships holding its ordered course and speed.
bool crossesOwnShips(const BattleState& s, int own, float course, float speed, float minutes,
                     float halfAngle) {
    const Ship& me = s.ship(own);
    const float tx = sinDeg(course) * speed / 60, ty = cosDeg(course) * speed / 60;
    const float widen = std::fabs(sinDeg(halfAngle)) * speed / 60;
    for (int j = 1; j <= s.count(); ++j) {
        const Ship& o = s.ship(j);
        if (j == own || o.side != 1 || o.flotation <= 0) continue;
        const float ox = sinDeg(o.orderedCourse) * o.speed / 60;
        const float oy = cosDeg(o.orderedCourse) * o.speed / 60;
        for (float t = 0; t <= minutes + 1; t += 1) {
            const float dx = o.x + ox * t - (me.x + tx * t), dy = o.y + oy * t - (me.y + ty * t);
            if (rangeOf(dx, dy) < kOwnClearance + widen * t) return true;
        }
    }
    return false;
}

// At most one spread, at the enemy (in sight or on radar) where it is likeliest to tell, with the
// fastest setting whose run reaches it.
void torpedoAttack(Game& g, int own, const View& v) {
    BattleState& s = g.s;
    Ship& me = s.ship(own);
    TorpedoBattery& bat = me.torpedoes;
    if (bat.loaded < 1 || v.count == 0) return;
    const int slot = freeSlot(s);
    if (slot == 0) return;
    if (bat.lowSpeed <= 0) {  // the battery's default low setting, as the launch record gives it
        bat.lowSpeed = 36;
        bat.lowRun = 12;
    }
    const std::array<float, 3> speeds = {bat.highSpeed, bat.mediumSpeed, bat.lowSpeed};
    const std::array<float, 3> runs = {bat.highRun, static_cast<float>(bat.mediumRun), bat.lowRun};

    float reach = 0, longest = 0;
    for (size_t i = 0; i < speeds.size(); ++i) {
        reach = std::max(reach, speeds[i] * runs[i] / 60);
        longest = std::max(longest, runs[i]);
    }
    struct Plan {
        int target = 0;
        float value = 0, course = 0, speed = 0, run = 0, runTime = 0, spread = 0, range = 0,
              bearing = 0;
        int count = 0;
    } best;
    for (int k = 0; k < v.count; ++k) {
        const Contact& c = v.enemies[static_cast<size_t>(k)];
        const Ship& t = s.ship(c.ship);
        if (!inAction(t) || t.flotation > kAground || t.damageFactor == 0) continue;
        if (c.range > reach + t.speed * longest / 60) continue;  // no setting could reach it
        for (size_t i = 0; i < speeds.size(); ++i) {
            const float vt = speeds[i];
            if (vt <= 0) continue;
            const float q = t.speed * sinDeg(t.course - c.bearing()) / vt;
            if (std::fabs(q) >= 1) continue;
            const float lead = fnArcSinDeg(q);
            const float closing = vt * cosDeg(lead) - t.speed * cosDeg(t.course - c.bearing());
            if (!(closing > 0)) continue;
            const float runTime = c.range / closing * 60;
            if (runTime > runs[i] * kRunMargin) continue;
            const float course = normalizeBearing(lead + c.bearing());
            // The length the target shows the torpedoes, and how far it may wander meanwhile.
            float a = std::fabs(t.course - c.bearing() + 180);
            if (a > 180) a = 360 - a;
            a += angleBetween(course, c.bearing());
            const float shown = t.beam + (t.length - t.beam) * std::fabs(sinDeg(a));
            const float wander = t.speed * runTime / 60 * kWander * FEET_PER_MILE;
            // Neighbouring torpedoes a ship's length apart where they meet it: one hit when on
            // its track; enough of them to cover its wandering either side.
            const int cover = static_cast<int>(std::ceil(2 * wander / std::max(shown, 1.0f)));
            const int wanted = std::clamp(2 + cover, 2, kMostInSpread);
            const int count = std::min(wanted, static_cast<int>(bat.loaded));
            const float chance =
                std::min(1.0f, static_cast<float>(count) * shown / (2 * wander + shown));
            if (chance < kLeastTorpedoChance) break;  // a slower setting only runs longer
            const float perHit = bat.warhead * std::sqrt(std::fabs(t.damageFactor)) / 140;
            const float toFinish = std::max(kLeastToFinish, 100 - t.damage);
            const float value = chance * std::min(1.0f, perHit / toFinish) *
                                std::sqrt(800000 / std::max(1.0f, std::fabs(t.damageFactor)));
            if (value > best.value) {
                const float step = shown / (std::max(runTime, 0.5f) * vt * FEET_PER_KNOT_MINUTE);
                best = {c.ship, value, course, vt, runs[i], runTime,
                        fnArcSinDeg(std::min(step, 1.0f)), c.range, c.bearing(), count};
            }
            break;  // the fastest setting that reaches
        }
    }
    if (best.target == 0) return;
    const float halfAngle = best.spread * static_cast<float>(best.count - 1) / 2;
    if (crossesOwnShips(s, own, best.course, best.speed, best.runTime, halfAngle)) return;

    TorpedoSpread& sp = s.spreads[static_cast<size_t>(slot)];
    sp.target = static_cast<float>(best.target);
    sp.course = best.course;
    sp.countAndDiameter = static_cast<float>(best.count) + bat.diameter / 100;
    sp.range = best.range;
    sp.bearing = normalizeBearing(best.bearing + 180);
    sp.speed = best.speed;
    sp.endTime = std::floor(best.run + 0.99f) + s.battleTime;
    sp.x = me.x;
    sp.y = me.y;
    sp.launchTime = s.battleTime;
    sp.timeToTarget = best.runTime;
    sp.missDistance = 0;
    sp.warhead = bat.warhead;
    sp.spreadAngle = std::fabs(best.spread);
    sp.wakesSighted = 0;
    bat.loaded -= static_cast<float>(best.count);
    if (g.events) g.events->torpedoesLaunched(s, own, slot);
}

// The share of the ship's weight of fire that bears on a target `rel` degrees off the bow
// (0 to 360).
float bearingFire(const Ship& me, float rel, float range) {
    float bearing = 0, total = 0;
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        const TurretGroup& grp = me.guns[static_cast<size_t>(k)];
        const float reach = range <= grp.maxRange ? 1.0f : 0.3f;
        const float w = shellsPerMinute(grp) * grp.shellWeight * reach;
        total += w;
        if (w > 0 && inArc(grp, k, rel)) bearing += w;
    }
    return total > 0 ? bearing / total : 0;
}

// The course that best holds the wanted range to the ship steered by (a wanted range of 0: close
// in; 99: open out) in a few minutes' time, with the most guns bearing, little turning, and the
// tracks of sighted wakes combed.
float chooseCourse(const BattleState& s, int own, const Contact& c, float wanted) {
    const Ship& me = s.ship(own);
    const Ship& t = s.ship(c.ship);
    std::array<int, MAX_SPREADS> wakes{};
    int wakeCount = 0;
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        const TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
        if (!sp.inUse() || sp.wakesSighted == 0) continue;
        const int n = static_cast<int>(std::nearbyint(sp.target));
        if (n < 1 || n > s.count() || s.ship(n).side != me.side) continue;
        if (rangeOf(sp.x - me.x, sp.y - me.y) > kWakeDanger) continue;
        wakes[static_cast<size_t>(wakeCount++)] = k;
    }
    // The range the target's own motion makes in the time looked ahead; ours is added below.
    const float away = t.speed * cosDeg(t.course - c.bearing());
    const float drift = c.range + away * kLookAhead / 60;
    const float run = std::max(me.maxSpeed, 1.0f) * kLookAhead / 60;
    float bestCourse = me.orderedCourse, bestScore = -1e9f;
    // The target's bearing from the bow every 15 degrees, with the share of our speed toward it
    // and across.
    struct Step {
        float rel, closing, broadside;
    };
    static const std::array<Step, 13> steps = [] {
        std::array<Step, 13> out{};
        for (size_t k = 0; k < out.size(); ++k) {
            const float rel = static_cast<float>(k) * 15;
            out[k] = {rel, cosDeg(rel), sinDeg(rel)};
        }
        return out;
    }();
    for (int step = 0; step <= 12; ++step) {
        const auto [rel, closing, broadside] = steps[static_cast<size_t>(step)];
        // How far from the wanted range the course leaves us, in units of what the look-ahead
        // lets us change.
        const float miss = std::fabs(drift - run * closing - wanted) / run;
        for (int sign = -1; sign <= 1; sign += 2) {
            if (sign > 0 && (step == 0 || step == 12)) continue;  // dead ahead or astern: once
            const float relBearing = sign < 0 ? rel : 360 - rel;  // target to starboard, to port
            const float course = normalizeBearing(c.bearing() - relBearing + 360);
            float score = kFireWeight * bearingFire(me, relBearing, c.range) - kRangeWeight * miss +
                          kBroadsideWeight * broadside -
                          kTurnWeight * angleBetween(course, me.course) / 180;
            for (int w = 0; w < wakeCount; ++w) {
                const int k = wakes[static_cast<size_t>(w)];
                const TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
                score += kCombWeight * std::fabs(cosDeg(course - sp.course));
            }
            if (score > bestScore) {
                bestScore = score;
                bestCourse = course;
            }
        }
    }
    return bestCourse;
}

// Course and speed: hold the band against the ship to steer by, open the range from it when
// withdrawing, close it when pressing in; full speed. A ship that has just turned onto torpedo
// tracks keeps that course.
void steer(BattleState& s, int own, const View& v, int target, Stance stance) {
    Ship& me = s.ship(own);
    me.orderedSpeed = me.maxSpeed;
    if (me.aiShoalTurns > 0) {
        me.aiShoalTurns -= 1;
        return;
    }
    if (me.evadingTorpedoes != 0) {
        me.evadingTorpedoes = 0;
        return;
    }
    // The ship to steer by: the main guns' target, else the nearest enemy in action.
    const Contact* c = nullptr;
    for (int k = 0; k < v.count; ++k) {
        const Contact& e = v.enemies[static_cast<size_t>(k)];
        if (e.ship == target) c = &e;
    }
    if (c == nullptr) {
        for (int k = 0; k < v.count; ++k) {
            const Contact& e = v.enemies[static_cast<size_t>(k)];
            if (s.ship(e.ship).damage >= 100) continue;
            if (c == nullptr || e.range < c->range) c = &e;
        }
    }
    if (c == nullptr) return;
    const Ship& t = s.ship(c->ship);

    float wanted = gunBand(me, t);
    const float reach = torpedoReach(me.torpedoes);
    const float tubes =
        static_cast<float>(me.torpedoes.mounts) * static_cast<float>(me.torpedoes.tubesPerMount);
    const bool light = largestCalibre(me) < kLightCalibre;
    if (light && reach > 0 && me.torpedoes.loaded >= std::max(2.0f, tubes / 2))
        wanted = wanted > 0 ? std::min(wanted, reach * kAttackShare) : reach * kAttackShare;
    else if (light && reach > 0 && wanted <= 0)
        wanted = 99;  // nothing left to hurt it with: stand off
    if (stance == Stance::Withdraw) wanted = 99;
    if (stance == Stance::Press) wanted = std::min(wanted, kPressRange);
    if (me.damageFactor > kAground) return;  // as the classic: such a ship does not steer
    // A light ship keeps out of reach of the heavy guns of the enemies in sight in action: it
    // opens the range from the one it is deepest inside the reach of.
    if (light) {
        const Contact* heavy = nullptr;
        float inside = 0;
        for (int k = 0; k < v.count; ++k) {
            const Contact& e = v.enemies[static_cast<size_t>(k)];
            const Ship& h = s.ship(e.ship);
            if (!inAction(h)) continue;
            const float depth = heavyGunReach(h) * kHeavyKeepOff - e.range;
            if (depth > inside) {
                heavy = &e;
                inside = depth;
            }
        }
        if (heavy != nullptr) {
            me.orderedCourse = chooseCourse(s, own, *heavy, 99);
            return;
        }
    }
    me.orderedCourse = chooseCourse(s, own, *c, wanted);
}

}  // namespace

void tacticianShipTurn(Game& g, int ship) {
    if (!beginComputerShipTurn(g, ship)) return;
    BattleState& s = g.s;
    const View v = lookAround(s, ship);
    const int target = fireGuns(g, ship, v);
    torpedoAttack(g, ship, v);
    steer(s, ship, v, target, stanceOf(s, ship, v));
    avoidShoals(s, ship);
}

}  // namespace kv

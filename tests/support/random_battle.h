#pragma once
// Random battles for the soak and equivalence tests: up to 50 ships of both sides with guns and
// torpedo batteries of every kind, coastlines with breaks, repeated points and vertical and
// level segments, and shoals. The same generator seed gives the same battle.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/battle_state.h"
#include "core/random.h"

namespace kvtest {

// The number of battles a soak test runs: KV_SOAK_BATTLES for a longer run, else `usual`.
inline int soakBattles(int usual) {
    if (const char* env = std::getenv("KV_SOAK_BATTLES")) {
        const int n = std::atoi(env);
        if (n > 0) return n;
    }
    return usual;
}

// Draws: a number from lo to hi, true with probability p, a whole number from lo to hi.
inline float uniform(kv::Random& r, float lo, float hi) { return lo + r.next() * (hi - lo); }
inline bool chance(kv::Random& r, float p) { return r.next() < p; }
inline int16_t whole(kv::Random& r, int lo, int hi) {
    return static_cast<int16_t>(lo - 1 + kv::fnRandInt(r, static_cast<float>(hi - lo + 1)));
}

struct BattleDice {
    kv::Random& r;
    float uniform(float lo, float hi) { return kvtest::uniform(r, lo, hi); }
    bool chance(float p) { return kvtest::chance(r, p); }
    int16_t whole(int lo, int hi) { return kvtest::whole(r, lo, hi); }
    float tenths(float lo, float hi) { return std::floor(uniform(lo, hi) * 10) / 10; }
};

inline void randomGunsAndTorpedoes(kv::Ship& sh, BattleDice& d) {
    static constexpr float arcs[5][2] = {{0, 0}, {210, 150}, {30, 330}, {20, 165}, {195, 340}};
    for (int k = 1; k <= kv::GUN_GROUPS; ++k) {
        kv::TurretGroup& grp = sh.guns[static_cast<size_t>(k)];
        grp.turrets = d.chance(0.2f) ? int16_t{0} : d.whole(1, 4);
        grp.gunsPerTurret = d.whole(1, 3);
        grp.rateOfFire = d.tenths(0.3f, 3);
        grp.ammunition = d.chance(0.1f) ? int16_t{0} : d.whole(1, 300);
        grp.calibre = d.tenths(3, 18);
        grp.maxRange = d.uniform(4, 20);
        grp.sideArmor = d.uniform(0, 17);
        grp.topArmor = d.uniform(0, 8);
        grp.trainLeft = arcs[k][0] + d.uniform(-15, 15);
        grp.trainRight = arcs[k][1] + d.uniform(-15, 15);
        grp.magazines = static_cast<float>(d.whole(0, 3));
        grp.shellWeight = std::floor(grp.calibre * grp.calibre * grp.calibre / 2);
        grp.barrelLength = d.whole(35, 55);
    }
    kv::TorpedoBattery& t = sh.torpedoes;
    t.mounts = d.whole(0, 4);
    t.tubesPerMount = d.whole(0, 5);
    t.loaded = static_cast<float>(d.whole(0, t.mounts * t.tubesPerMount));
    t.reloads = d.whole(0, 20);
    t.reloadRate = d.tenths(0, 2);
    t.diameter = d.chance(0.5f) ? 21 : 24;
    t.warhead = d.uniform(200, 1000);
    // Some batteries give only a low speed, some none at all: the computer fills them in.
    const float p = d.r.next();
    t.lowSpeed = p < 0.2f ? 0.0f : d.tenths(25, 36);
    t.lowRun = d.tenths(5, 20);
    t.highSpeed = p < 0.5f ? 0.0f : d.tenths(36, 50);
    t.highRun = d.tenths(2, 10);
}

// A coastline of `count` entries: runs of points with breaks (99), some points repeated, some
// segments vertical or level.
inline void randomCoast(kv::BattleState& s, BattleDice& d, int count, float area) {
    s.coastPointCount = static_cast<int16_t>(count);
    for (int k = 1; k <= count; ++k) {
        const auto i = static_cast<size_t>(k);
        const float p = d.r.next();
        if (p < 0.08f) {
            s.coastX[i] = 99;
            s.coastY[i] = 0;
        } else if (k > 1 && s.coastX[i - 1] < 99 && p < 0.16f) {  // repeated point
            s.coastX[i] = s.coastX[i - 1];
            s.coastY[i] = s.coastY[i - 1];
        } else if (k > 1 && s.coastX[i - 1] < 99 && p < 0.28f) {  // vertical or level
            const bool vertical = d.chance(0.5f);
            s.coastX[i] = vertical ? s.coastX[i - 1] : s.coastX[i - 1] + d.uniform(-3, 3);
            s.coastY[i] = vertical ? s.coastY[i - 1] + d.uniform(-3, 3) : s.coastY[i - 1];
        } else if (k > 1 && s.coastX[i - 1] < 99) {  // a short step along the coast
            s.coastX[i] = s.coastX[i - 1] + d.uniform(-2, 2);
            s.coastY[i] = s.coastY[i - 1] + d.uniform(-2, 2);
        } else {
            s.coastX[i] = d.uniform(-area, area);
            s.coastY[i] = d.uniform(-area, area);
        }
    }
}

// A whole battle: ships of both sides within `area` miles of the origin, in action, under way.
inline void randomBattle(kv::BattleState& s, kv::Random& r) {
    BattleDice d{r};
    s = kv::BattleState{};
    kv::clearBattleState(s);
    s.positionName = {"", "Fwd", "Aft", "Stbd", "Port"};
    s.displayMode = 2;
    const float area = d.chance(0.5f) ? d.uniform(2, 6) : d.uniform(6, 20);
    const int n = d.whole(2, kv::MAX_SHIPS);
    s.shipCount = static_cast<float>(n);
    for (int i = 1; i <= n; ++i) {
        kv::Ship& sh = s.ship(i);
        sh.name = "Ship " + std::to_string(i);
        sh.side = i <= 2 ? static_cast<float>(i - 1) : (d.chance(0.5f) ? 1.0f : 0.0f);
        sh.x = d.uniform(-area, area);
        sh.y = d.uniform(-area, area);
        sh.length = d.uniform(250, 900);
        sh.beam = sh.length * d.uniform(0.09f, 0.14f);
        sh.beltArmor = d.chance(0.3f) ? 0.0f : d.uniform(0.5f, 14);
        sh.deckArmor = d.uniform(0, 6);
        sh.maxSpeed = d.tenths(d.chance(0.05f) ? 0 : 15, 36);
        sh.speed = d.tenths(0, sh.maxSpeed);
        sh.orderedSpeed = sh.speed;
        sh.course = static_cast<float>(d.whole(0, 359));
        sh.orderedCourse = sh.course;
        sh.flotation = std::floor(d.chance(0.5f) ? d.uniform(1, 30) : d.uniform(1, 300));
        const float p = d.r.next();
        sh.turnRate = p < 0.05f ? -1.0f : p < 0.1f ? 0.0f : d.uniform(10, 120);
        sh.radar = std::floor(d.uniform(0, 6));
        sh.damage = d.chance(0.1f) ? d.uniform(50, 99) : 0.0f;
        const float q = d.r.next();
        sh.damageFactor = q < 0.05f ? 0.0f : q < 0.2f ? d.uniform(51, 100) : d.uniform(1, 50);
        sh.shipsInGroup = static_cast<float>(d.whole(1, 3));
        randomGunsAndTorpedoes(sh, d);
    }
    if (d.chance(0.7f)) randomCoast(s, d, d.whole(2, kv::MAX_COAST_POINTS), area);
    if (s.coastPointCount >= 2) {
        s.shoalCount = d.whole(0, kv::MAX_SHOALS);
        for (int k = 1; k <= s.shoalCount; ++k) {
            const auto i = static_cast<size_t>(k);
            s.shoalX[i] = d.uniform(-area, area);
            s.shoalY[i] = d.uniform(-area, area);
            s.shoalRadiusSquared[i] = d.uniform(0.01f, 1);
        }
    }
}

}  // namespace kvtest

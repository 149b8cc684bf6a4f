// Many random battles run minute by minute through detection, random orders and movement, with
// the invariants of the simulation checked after every minute. KV_SOAK_BATTLES sets the number
// of battles for a longer run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/game.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "sim/detection.h"
#include "sim/geometry.h"
#include "sim/movement.h"

using namespace kv;

namespace {

constexpr int kMinutes = 200;
constexpr uint64_t kFirstSeed = 20261212;

float uniform(Random& r, float lo, float hi) { return lo + r.next() * (hi - lo); }
bool chance(Random& r, float p) { return r.next() < p; }

// A ship that reading past the ship table would disturb: afloat, under way with a new order,
// with radar and torpedoes to reload.
Ship decoy() {
    Ship sh;
    sh.name = "Decoy";
    sh.flotation = 300;
    sh.maxSpeed = 30;
    sh.speed = 10;
    sh.orderedSpeed = 20;
    sh.orderedCourse = 90;
    sh.turnRate = 30;
    sh.radar = 3;
    sh.damageFactor = 1;
    sh.torpedoes.mounts = 2;
    sh.torpedoes.tubesPerMount = 2;
    sh.torpedoes.reloads = 8;
    sh.torpedoes.reloadRate = 1;
    return sh;
}

bool sameShip(const Ship& a, const Ship& b) {
    return a.x == b.x && a.y == b.y && a.speed == b.speed && a.orderedSpeed == b.orderedSpeed &&
           a.course == b.course && a.detected == b.detected && a.flotation == b.flotation &&
           a.torpedoes.loaded == b.torpedoes.loaded && a.torpedoReload == b.torpedoReload;
}

void randomBattle(BattleState& s, Random& r) {
    s = BattleState{};
    const int n = fnRandInt(r, MAX_SHIPS);
    s.shipCount = static_cast<float>(n);
    s.visibility = chance(r, 0.1f) ? 999.0f : uniform(r, 1, 20);
    s.radarRange = r.next() * 4 + 10;
    for (int i = 1; i <= n; ++i) {
        Ship& sh = s.ship(i);
        sh.name = "Ship " + std::to_string(i);
        sh.side = chance(r, 0.5f) ? 1.0f : 0.0f;
        sh.x = uniform(r, -20, 20);
        sh.y = uniform(r, -20, 20);
        sh.maxSpeed = std::floor(uniform(r, 0, 36) * 10) / 10;
        sh.speed = std::floor(uniform(r, 0, sh.maxSpeed) * 10) / 10;
        sh.orderedSpeed = sh.speed;
        sh.course = static_cast<int16_t>(fnRandInt(r, 360) - 1);
        sh.orderedCourse = static_cast<float>(sh.course);
        float p = r.next();
        sh.flotation = std::floor(uniform(r, 1, 499));
        if (p < 0.1f) {
            sh.flotation = 0;  // sunk
        } else if (p < 0.15f) {
            sh.flotation = 1000;  // aground
            sh.maxSpeed = 0;
            sh.speed = 0;
            sh.orderedSpeed = 0;
        }
        p = r.next();
        sh.turnRate = p < 0.1f ? -1.0f : p < 0.2f ? -2.0f : p < 0.25f ? 0.0f : uniform(r, 5, 60);
        sh.radar = std::floor(uniform(r, 0, 6));
        sh.damage = chance(r, 0.2f) ? uniform(r, 100, 150) : uniform(r, 0, 99);
        sh.damageFactor = chance(r, 0.1f) ? 0.0f : uniform(r, 0.5f, 3);
        sh.shipsInGroup = static_cast<float>(fnRandInt(r, 4));
        TorpedoBattery& t = sh.torpedoes;
        t.mounts = static_cast<int16_t>(fnRandInt(r, 5) - 1);
        t.tubesPerMount = static_cast<int16_t>(fnRandInt(r, 6) - 1);
        t.loaded = static_cast<float>(fnRandInt(r, static_cast<float>(t.mounts * t.tubesPerMount + 1)) - 1);
        t.reloads = static_cast<int16_t>(fnRandInt(r, 21) - 1);
        t.reloadRate = std::floor(uniform(r, 0, 2) * 10) / 10;
    }
    for (int i = n + 1; i <= MAX_SHIPS; ++i) s.ship(i) = decoy();
    s.ship(0) = decoy();

    // Land: coastline runs with breaks; beyond the last entry, a cross of long segments that
    // would hide every pair if it were read.
    s.coastPointCount = static_cast<int16_t>(fnRandInt(r, MAX_COAST_POINTS + 1) - 1);
    for (int k = 1; k <= MAX_COAST_POINTS; ++k) {
        const auto i = static_cast<size_t>(k);
        if (k <= s.coastPointCount) {
            const bool brk = chance(r, 0.1f);
            s.coastX[i] = brk ? 99.0f : uniform(r, -25, 25);
            s.coastY[i] = brk ? 0.0f : uniform(r, -25, 25);
        } else {
            s.coastX[i] = (k % 4 == 0 || k % 4 == 3) ? -1000.0f : 1000.0f;
            s.coastY[i] = (k % 2 == 0) ? -1000.0f : 1000.0f;
        }
    }
    // Shoals; beyond the last one, circles that would ground every ship.
    s.shoalCount = static_cast<int16_t>(fnRandInt(r, MAX_SHOALS + 1) - 1);
    for (int k = 1; k <= MAX_SHOALS; ++k) {
        const auto i = static_cast<size_t>(k);
        if (k <= s.shoalCount) {
            s.shoalX[i] = uniform(r, -25, 25);
            s.shoalY[i] = uniform(r, -25, 25);
            s.shoalRadiusSquared[i] = chance(r, 0.1f) ? 0.0f : uniform(r, 0.01f, 4);
        } else {
            s.shoalX[i] = 0;
            s.shoalY[i] = 0;
            s.shoalRadiusSquared[i] = 1.0e6f;
        }
    }
}

// The orders of one minute: new courses and speeds (some beyond the limits, to be clipped),
// salvos falling on sighted ships, and now and then flooding.
void randomOrders(BattleState& s, Random& r) {
    for (int i = 1; i <= s.count(); ++i) {
        Ship& sh = s.ship(i);
        if (sh.flotation <= 0) continue;
        if (chance(r, 0.3f)) sh.orderedCourse = chance(r, 0.5f) ? std::floor(r.next() * 360) : r.next() * 360;
        if (chance(r, 0.3f)) sh.orderedSpeed = uniform(r, -10, sh.maxSpeed + 10);
        if (sh.detected == 1 && chance(r, 0.2f)) sh.detected = -1;
        if (chance(r, 0.01f)) sh.flotation = std::max(0.0f, sh.flotation - uniform(r, 0, 600));
    }
}

bool finite(const Ship& sh) {
    for (float v : {sh.x, sh.y, sh.speed, sh.orderedSpeed, sh.orderedCourse, sh.flotation,
                    sh.damage, sh.maxSpeed, sh.torpedoReload, sh.torpedoes.loaded})
        if (!std::isfinite(v)) return false;
    return true;
}

int battlesToRun() {
    if (const char* env = std::getenv("KV_SOAK_BATTLES")) {
        const int n = std::atoi(env);
        if (n > 0) return n;
    }
    return 12;
}

TEST(SimulationSoak, RandomBattlesKeepTheirInvariants) {
    const int battles = battlesToRun();
    int groundings = 0, contacts = 0;  // the run must reach these paths to prove anything
    for (int b = 0; b < battles; ++b) {
        const uint64_t seed = kFirstSeed + static_cast<uint64_t>(b);
        Random world(seed), rules(seed * 7919);
        BattleState s, clean;
        Display display, cleanDisplay;
        HeadlessBackend backend, cleanBackend;
        Console con{display, backend}, cleanCon{cleanDisplay, cleanBackend};
        ScriptedRandom noDraws;
        Game g{s, con, rules}, cleanGame{clean, cleanCon, noDraws};
        con.setFast(true);
        cleanCon.setFast(true);
        randomBattle(s, world);
        const int n = s.count();
        const Ship decoyShip = decoy();

        for (int minute = 1; minute <= kMinutes; ++minute) {
            const std::string where =
                "seed " + std::to_string(seed) + " minute " + std::to_string(minute);
            // Detection, also against a copy without the decoy land past the tables' ends.
            for (int i = 1; i <= n; ++i) s.ship(i).detected = 0;
            clean = s;
            for (int k = s.coastPointCount + 1; k <= MAX_COAST_POINTS; ++k)
                clean.coastX[static_cast<size_t>(k)] = 99;
            detectContacts(g);
            detectContacts(cleanGame);
            for (int i = 1; i <= n; ++i) {
                const Ship& sh = s.ship(i);
                ASSERT_EQ(sh.detected, clean.ship(i).detected) << where << " ship " << i;
                ASSERT_TRUE(sh.detected >= 0 && sh.detected <= 2) << where;
                if (sh.detected != 0) ++contacts;
                if (sh.flotation == 0) {
                    ASSERT_EQ(sh.detected, 0) << where;
                }
            }

            randomOrders(s, world);
            const BattleState before = s;
            resolveShipMovement(g);

            for (int i = 1; i <= n; ++i) {
                const Ship& sh = s.ship(i);
                const Ship& was = before.ship(i);
                const std::string at = where + " ship " + std::to_string(i);
                ASSERT_TRUE(finite(sh)) << at;
                ASSERT_TRUE(sh.course >= 0 && sh.course < 360) << at << " course " << sh.course;
                const bool grounded = was.flotation > 0 && was.flotation < 500 && sh.flotation == 1000;
                if (was.flotation > 0) {
                    // Grounding stops the ship but leaves its order, clipped before it struck.
                    const float limit = grounded ? was.maxSpeed : sh.maxSpeed;
                    ASSERT_TRUE(sh.orderedSpeed >= 0 && sh.orderedSpeed <= limit)
                        << at << " ordered " << sh.orderedSpeed << " max " << sh.maxSpeed;
                    ASSERT_TRUE(sh.speed >= 0 && sh.speed <= sh.maxSpeed) << at << " " << sh.speed;
                } else {
                    ASSERT_TRUE(sameShip(sh, was)) << at << ": a sunk ship changed";
                }
                if (was.flotation >= 500) {
                    ASSERT_EQ(sh.x, was.x) << at << ": an aground ship moved";
                    ASSERT_EQ(sh.y, was.y) << at << ": an aground ship moved";
                }
                ASSERT_TRUE(sh.flotation == was.flotation || grounded) << at << " flotation "
                                                                        << was.flotation << " -> "
                                                                        << sh.flotation;
                if (grounded) {
                    ++groundings;
                    // Set down on the edge of one of the battle's own shoals, not inside it.
                    bool onEdge = false;
                    for (int k = 1; k <= s.shoalCount && !onEdge; ++k) {
                        const auto j = static_cast<size_t>(k);
                        const float dx = sh.x - s.shoalX[j], dy = sh.y - s.shoalY[j];
                        const float radius = std::sqrt(s.shoalRadiusSquared[j]);
                        onEdge = std::fabs(rangeOf(dx, dy) - radius) <= 1e-4f * (1 + radius) &&
                                 !(dx * dx + dy * dy < s.shoalRadiusSquared[j]);
                    }
                    ASSERT_TRUE(onEdge) << at;
                    ASSERT_EQ(sh.speed, 0) << at;
                    ASSERT_EQ(sh.maxSpeed, 0) << at;
                }
                // Torpedoes only move between the reloads and the tubes.
                ASSERT_EQ(sh.torpedoes.loaded + sh.torpedoes.reloads,
                          was.torpedoes.loaded + was.torpedoes.reloads) << at;
                ASSERT_GE(sh.torpedoes.reloads, 0) << at;
                ASSERT_GE(sh.torpedoes.loaded, 0) << at;
                ASSERT_TRUE(sh.torpedoReload >= 0 && sh.torpedoReload < 1) << at;
                if (was.detected < 0) {
                    ASSERT_EQ(sh.torpedoReload, was.torpedoReload) << at;
                }
            }
            for (int i = n + 1; i <= MAX_SHIPS; ++i)
                ASSERT_TRUE(sameShip(s.ship(i), decoyShip)) << where << ": slot " << i << " touched";
            ASSERT_TRUE(sameShip(s.ship(0), decoyShip)) << where << ": slot 0 touched";
        }
    }
    EXPECT_GT(groundings, 0);
    EXPECT_GT(contacts, 0);
}

}  // namespace

// Many random battles run minute by minute through detection, an order phase of the game's own
// ship turns (random courses, speeds and assigned targets given at the prompt, the salvos fired
// by the command loop's "0"), and movement, with the invariants of the simulation checked after
// every minute. KV_SOAK_BATTLES sets the number of battles for a longer run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "combat/gun_orders.h"
#include "core/game.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "sim/detection.h"
#include "core/geometry.h"
#include "sim/movement.h"
#include "ui/command_loop.h"
#include "tests/support/random_battle.h"

using namespace kv;

namespace {

constexpr int kMinutes = 200;
constexpr uint64_t kFirstSeed = 20261212;

using kvtest::chance;
using kvtest::uniform;
using kvtest::whole;

// A ship that reading past the ship table would disturb: afloat, under way with a new order,
// with radar, guns and torpedoes to reload.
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
    sh.shipsInGroup = 2;
    sh.guns[1] = TurretGroup{2, 2, 2, 100, 8, 12, 3, 1, 210, 150, 2, 256, 50, 0};
    sh.torpedoes.mounts = 2;
    sh.torpedoes.tubesPerMount = 2;
    sh.torpedoes.reloads = 8;
    sh.torpedoes.reloadRate = 1;
    return sh;
}

bool sameShip(const Ship& a, const Ship& b) {
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        const TurretGroup &p = a.guns[static_cast<size_t>(k)], &q = b.guns[static_cast<size_t>(k)];
        if (p.turrets != q.turrets || p.ammunition != q.ammunition || p.magazines != q.magazines ||
            p.rateOfFire != q.rateOfFire)
            return false;
    }
    return a.x == b.x && a.y == b.y && a.speed == b.speed && a.orderedSpeed == b.orderedSpeed &&
           a.course == b.course && a.detected == b.detected && a.flotation == b.flotation &&
           a.damage == b.damage && a.shipsInGroup == b.shipsInGroup && a.maxSpeed == b.maxSpeed &&
           a.torpedoes.loaded == b.torpedoes.loaded && a.torpedoReload == b.torpedoReload;
}

// Turret groups as a scenario would give them: forward, aft and the two broadsides, each with
// its arc of train; some positions empty or out of rounds.
void randomGuns(Ship& sh, Random& r) {
    static constexpr float arcs[5][2] = {{0, 0}, {210, 150}, {30, 330}, {20, 165}, {195, 340}};
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        TurretGroup& grp = sh.guns[static_cast<size_t>(k)];
        grp.turrets = chance(r, 0.2f) ? int16_t{0} : whole(r, 1, 4);
        grp.gunsPerTurret = whole(r, 1, 4);
        grp.rateOfFire = std::floor(uniform(r, 0.3f, 4) * 10) / 10;
        if (chance(r, 0.3f)) grp.rateOfFire = -grp.rateOfFire;  // fired in the minute before
        grp.ammunition = chance(r, 0.1f) ? int16_t{0} : whole(r, 1, 400);
        grp.calibre = std::floor(uniform(r, 3, 18.1f) * 10) / 10;
        grp.maxRange = uniform(r, 4, 20);
        grp.sideArmor = uniform(r, 0, 17);
        grp.topArmor = uniform(r, 0, 8);
        grp.trainLeft = arcs[k][0] + uniform(r, -15, 15);
        grp.trainRight = arcs[k][1] + uniform(r, -15, 15);
        grp.magazines = static_cast<float>(whole(r, 0, 3)) + (chance(r, 0.2f) ? 0.5f : 0.0f);
        grp.shellWeight = std::floor(grp.calibre * grp.calibre * grp.calibre / 2);
        grp.barrelLength = whole(r, 35, 55);
    }
}

void randomBattle(BattleState& s, Random& r) {
    s = BattleState{};
    clearBattleState(s);
    setJamSideNames(s);
    s.displayMode = chance(r, 0.5f) ? 3.0f : 2.0f;
    s.computerOpponent = chance(r, 0.3f) ? 1.0f : 0.0f;
    // Most battles are fought within a few miles, in sight, so the guns bear.
    const bool close = chance(r, 0.75f);
    const float area = close ? uniform(r, 1.5f, 6) : 20.0f;
    const int n = fnRandInt(r, MAX_SHIPS);
    s.shipCount = static_cast<float>(n);
    s.visibility = chance(r, 0.1f) ? 999.0f : close ? uniform(r, 4, 20) : uniform(r, 1, 20);
    s.radarRange = r.next() * 4 + 10;
    for (int i = 1; i <= n; ++i) {
        Ship& sh = s.ship(i);
        sh.name = "Ship " + std::to_string(i);
        sh.side = chance(r, 0.5f) ? 1.0f : 0.0f;
        sh.x = uniform(r, -area, area);
        sh.y = uniform(r, -area, area);
        sh.length = uniform(r, 250, 900);
        sh.beam = sh.length * uniform(r, 0.09f, 0.14f);
        sh.beltArmor = chance(r, 0.3f) ? 0.0f : uniform(r, 0.5f, 14);
        sh.deckArmor = uniform(r, 0, 6);
        sh.maxSpeed = std::floor(uniform(r, 0, 36) * 10) / 10;
        sh.speed = std::floor(uniform(r, 0, sh.maxSpeed) * 10) / 10;
        sh.orderedSpeed = sh.speed;
        sh.course = static_cast<float>(fnRandInt(r, 360) - 1);
        sh.orderedCourse = sh.course;
        float p = r.next();
        // Light ships go down to a few shells; heavy ones take hundreds.
        sh.flotation = std::floor(chance(r, 0.5f) ? uniform(r, 1, 30) : uniform(r, 1, 499));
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
        p = r.next();
        sh.damageFactor = p < 0.05f ? 0.0f : p < 0.5f ? uniform(r, 0.5f, 3) : uniform(r, 3, 30);
        sh.shipsInGroup = static_cast<float>(fnRandInt(r, 4));
        randomGuns(sh, r);
        TorpedoBattery& t = sh.torpedoes;
        t.mounts = static_cast<int16_t>(fnRandInt(r, 5) - 1);
        t.tubesPerMount = static_cast<int16_t>(fnRandInt(r, 6) - 1);
        t.loaded = static_cast<float>(fnRandInt(r, static_cast<float>(t.mounts * t.tubesPerMount + 1)) - 1);
        t.reloads = static_cast<int16_t>(fnRandInt(r, 21) - 1);
        t.reloadRate = std::floor(uniform(r, 0, 2) * 10) / 10;
        t.diameter = 21;
        t.warhead = uniform(r, 200, 1000);
    }
    for (int i = n + 1; i <= MAX_SHIPS; ++i) s.ship(i) = decoy();
    s.ship(0) = decoy();

    // Land: coastline runs with breaks; beyond the last entry, a cross of long segments that
    // would hide every pair if it were read.
    s.coastPointCount = chance(r, 0.3f) ? int16_t{0} : static_cast<int16_t>(fnRandInt(r, MAX_COAST_POINTS + 1) - 1);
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

// What the run reached: each must happen for the run to prove anything.
struct Reached {
    int groundings = 0, contacts = 0, salvos = 0, shipsHit = 0, shipsLost = 0, sinkings = 0;
};

// The player at the keyboard: the command prompt asks it for a key only when the ship's turn
// reaches the prompt, so the start of the turn is the game's own.
class Player final : public Backend {
public:
    std::function<Key()> atPrompt;
    void present(Display&) override {}
    Key readKey(int timeoutMs) override { return timeoutMs < 0 ? atPrompt() : Key::none(); }
    uint64_t nowMs() override { return 0; }
    void sleepMs(int) override {}
    void beep() override {}
    void tone(int, int) override {}
};

// One ship's turn through runShipTurn. At the prompt the player gives the orders directly, as
// the order screens would leave them: now and then a new course and speed (some beyond the
// limits, to be clipped), and some turret groups assigned to enemy ships they can engage; then
// "0" fires the assigned groups and ends the turn. Now and then a ship that had orders floods.
void shipTurn(Game& g, Player& player, Random& r, int k, Reached& reached) {
    BattleState& s = g.s;
    s.currentShip = static_cast<int16_t>(k);
    Ship& sh = s.ship(k);
    bool prompted = false;
    player.atPrompt = [&]() -> Key {
        if (prompted) throw std::logic_error("the prompt asked twice in one turn");
        prompted = true;
        if (chance(r, 0.3f))
            sh.orderedCourse = chance(r, 0.5f) ? std::floor(r.next() * 360) : r.next() * 360;
        if (chance(r, 0.3f)) sh.orderedSpeed = uniform(r, -10, sh.maxSpeed + 10);
        if (sh.detected == 1 && chance(r, 0.2f)) sh.detected = -1;
        for (int pos = 1; pos <= GUN_GROUPS; ++pos) {
            if (!chance(r, 0.6f)) continue;
            for (int attempt = 0; attempt < 3; ++attempt) {
                const int t = fnRandInt(r, static_cast<float>(s.count()));
                const Ship& tgt = s.ship(t);
                if (t == k || tgt.side == sh.side || tgt.flotation == 0) continue;
                if (checkGroupReady(s, k, pos) != GroupReadiness::Ready ||
                    checkTarget(s, k, t, pos) != TargetCheck::Valid)
                    continue;
                sh.guns[static_cast<size_t>(pos)].assignedTarget = static_cast<int16_t>(t);
                break;
            }
        }
        return Key::ch('0');
    };
    const BattleState before = s;
    runShipTurn(g);
    if (!prompted) return;
    for (int pos = 1; pos <= GUN_GROUPS; ++pos)
        reached.salvos += sh.guns[static_cast<size_t>(pos)].rateOfFire < 0;
    for (int t = 1; t <= s.count(); ++t) {
        const Ship &tgt = s.ship(t), &was = before.ship(t);
        if (tgt.damage > was.damage) ++reached.shipsHit;
        if (tgt.shipsInGroup < was.shipsInGroup) ++reached.shipsLost;
        if (was.flotation > 0 && tgt.flotation <= 0) ++reached.sinkings;
    }
    if (chance(r, 0.01f)) sh.flotation = std::max(0.0f, sh.flotation - uniform(r, 0, 600));
}

bool finite(const Ship& sh) {
    for (float v : {sh.x, sh.y, sh.speed, sh.orderedSpeed, sh.orderedCourse, sh.course, sh.flotation,
                    sh.damage, sh.maxSpeed, sh.turnRate, sh.radar, sh.shipsInGroup, sh.torpedoReload,
                    sh.torpedoes.loaded})
        if (!std::isfinite(v)) return false;
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        const TurretGroup& grp = sh.guns[static_cast<size_t>(k)];
        if (!std::isfinite(grp.rateOfFire) || !std::isfinite(grp.magazines)) return false;
    }
    return true;
}

bool finite(const BattleState& s) {
    for (float v : {s.salvo.fireRange, s.salvo.relativeTargetBearing, s.salvo.targetAspect, s.salvo.hitChance,
                    s.salvo.shellsInSalvo, s.salvo.salvoPenetrations, s.floodingAmount})
        if (!std::isfinite(v)) return false;
    return true;
}

TEST(SimulationSoak, RandomBattlesKeepTheirInvariants) {
    const int battles = kvtest::soakBattles(12);
    Reached reached;
    for (int b = 0; b < battles; ++b) {
        const uint64_t seed = kFirstSeed + static_cast<uint64_t>(b);
        Random world(seed), rules(seed * 7919);
        BattleState s, clean;
        Display display, cleanDisplay;
        Player player;
        HeadlessBackend cleanBackend;
        Console con{display, player}, cleanCon{cleanDisplay, cleanBackend};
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
                if (sh.detected != 0) ++reached.contacts;
                if (sh.flotation == 0) {
                    ASSERT_EQ(sh.detected, 0) << where;
                }
            }

            // The order phase: every ship in turn, each turn closed as the game cycle does.
            const BattleState start = s;
            for (int k = 1; k <= n; ++k) {
                shipTurn(g, player, world, k, reached);
                endOfTurnCheck(g);
                ASSERT_TRUE(s.ship(k).flotation >= 0)
                    << where << " ship " << k << " ended its turn sinking";
            }
            ASSERT_TRUE(finite(s)) << where;
            ASSERT_TRUE(s.currentShip >= 1 && s.currentShip <= n) << where;
            ASSERT_TRUE(s.targetShip >= 0 && s.targetShip <= n)
                << where << " target " << s.targetShip;
            ASSERT_TRUE(s.salvo.fireDirection >= 0 && s.salvo.fireDirection <= GUN_GROUPS) << where;
            ASSERT_TRUE(s.salvo.hitGroup >= 0 && s.salvo.hitGroup <= GUN_GROUPS)
                << where << " hit group " << s.salvo.hitGroup;
            ASSERT_TRUE(s.salvo.penetrationOutcome == Penetration::None ||
                        s.salvo.penetrationOutcome == Penetration::Penetrated ||
                        s.salvo.penetrationOutcome == Penetration::PassedThrough)
                << where;
            for (int i = 1; i <= n; ++i) {
                const Ship& sh = s.ship(i);
                const Ship& was = start.ship(i);
                const std::string at = where + " orders, ship " + std::to_string(i);
                ASSERT_TRUE(finite(sh)) << at;
                ASSERT_GE(sh.damage, was.damage) << at;
                // Shells and flooding only take buoyancy away; a ship that went below 0 is set
                // to 0 as its turn ends.
                ASSERT_TRUE(sh.flotation <= was.flotation || (was.flotation < 0 && sh.flotation == 0))
                    << at << " flotation " << was.flotation << " -> " << sh.flotation;
                ASSERT_TRUE(sh.maxSpeed >= 0 && sh.maxSpeed <= was.maxSpeed)
                    << at << " max speed " << was.maxSpeed << " -> " << sh.maxSpeed;
                ASSERT_TRUE(sh.shipsInGroup >= 1 && sh.shipsInGroup <= was.shipsInGroup)
                    << at << " ships " << was.shipsInGroup << " -> " << sh.shipsInGroup;
                ASSERT_TRUE(sh.detected >= -1 && sh.detected <= 2) << at;
                for (int k = 1; k <= GUN_GROUPS; ++k) {
                    const TurretGroup& gp = sh.guns[static_cast<size_t>(k)];
                    const TurretGroup& wp = was.guns[static_cast<size_t>(k)];
                    const std::string grp = at + " group " + std::to_string(k);
                    ASSERT_TRUE(gp.turrets >= 0 && gp.turrets <= wp.turrets)
                        << grp << " turrets " << gp.turrets;
                    ASSERT_TRUE(gp.ammunition >= 0 && gp.ammunition <= wp.ammunition)
                        << grp << " ammunition " << wp.ammunition << " -> " << gp.ammunition;
                    // A part magazine lost with a ship of the group may round up to a whole one.
                    ASSERT_TRUE(gp.magazines >= 0 && gp.magazines <= std::ceil(wp.magazines))
                        << grp << " magazines " << wp.magazines << " -> " << gp.magazines;
                    ASSERT_EQ(std::fabs(gp.rateOfFire), std::fabs(wp.rateOfFire)) << grp;
                }
                const TorpedoBattery &t = sh.torpedoes, &w = was.torpedoes;
                ASSERT_TRUE(t.mounts >= 0 && t.mounts <= w.mounts) << at << " mounts " << t.mounts;
                ASSERT_TRUE(t.loaded >= 0 && t.loaded <= w.loaded) << at << " loaded " << t.loaded;
                ASSERT_TRUE(t.reloads >= 0 && t.reloads <= w.reloads) << at << " reloads " << t.reloads;
            }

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
                    // Grounding stops the ship but leaves its order, clipped before it struck. A
                    // ship slowed by damage loses way at the usual rate.
                    const float limit = grounded ? was.maxSpeed : sh.maxSpeed;
                    ASSERT_TRUE(sh.orderedSpeed >= 0 && sh.orderedSpeed <= limit)
                        << at << " ordered " << sh.orderedSpeed << " max " << sh.maxSpeed;
                    ASSERT_TRUE(sh.speed >= 0 && sh.speed <= std::max(sh.maxSpeed, was.speed - 4))
                        << at << " " << was.speed << " -> " << sh.speed << " max " << sh.maxSpeed;
                } else {
                    ASSERT_TRUE(sameShip(sh, was)) << at << ": a sunk ship changed";
                }
                if (was.flotation >= 500) {
                    ASSERT_EQ(sh.x, was.x) << at << ": an aground ship moved";
                    ASSERT_EQ(sh.y, was.y) << at << ": an aground ship moved";
                }
                // Movement changes buoyancy only by grounding.
                ASSERT_TRUE(sh.flotation == was.flotation || grounded) << at << " flotation "
                                                                        << was.flotation << " -> "
                                                                        << sh.flotation;
                if (grounded) {
                    ++reached.groundings;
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
    EXPECT_GT(reached.groundings, 0);
    EXPECT_GT(reached.contacts, 0);
    EXPECT_GT(reached.salvos, 0);
    EXPECT_GT(reached.shipsHit, 0);
    EXPECT_GT(reached.shipsLost, 0);
    EXPECT_GT(reached.sinkings, 0);
    std::printf("salvos %d, ships hit %d, ships lost from groups %d, sunk by gunfire %d, "
                "groundings %d\n",
                reached.salvos, reached.shipsHit, reached.shipsLost, reached.sinkings, reached.groundings);
}

}  // namespace

// Random battles with the computer commanding both sides, minute by minute through the game
// cycle, with the invariants of its orders checked after every order phase and every minute.
// KV_SOAK_BATTLES sets the number of battles for a longer run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "flow/batch.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/random_battle.h"

namespace kvtest {
namespace {

using namespace kv;

// What the run reached: each must happen for the run to prove anything.
struct Reached {
    int minutes = 0, salvoMinutes = 0, spreads = 0, shoalTurns = 0, surprisedMinutes = 0,
        retreats = 0;
};

std::string where(int battle, const BattleState& s, int ship) {
    return "battle " + std::to_string(battle) + " minute " + std::to_string(s.battleTime) +
           " ship " + std::to_string(ship);
}

// After the order phase: every ship that gave orders did so within bounds, and the sides are
// as they were.
void checkOrders(const BattleState& s, const BattleState& before, int battle, Reached& r) {
    for (int k = 1; k <= s.count(); ++k) {
        const Ship& sh = s.ship(k);
        const Ship& was = before.ship(k);
        SCOPED_TRACE(where(battle, s, k));
        ASSERT_EQ(sh.side, was.side);
        ASSERT_TRUE(std::isfinite(sh.orderedCourse));
        ASSERT_GE(sh.orderedCourse, 0.0f);
        ASSERT_LT(sh.orderedCourse, 360.0f);
        ASSERT_TRUE(sh.aiShoalTurns == 0 || sh.aiShoalTurns == 1 || sh.aiShoalTurns == 2);
        ASSERT_GE(sh.torpedoes.loaded, 0.0f);
        for (int grp = 1; grp <= GUN_GROUPS; ++grp) {
            const TurretGroup& g = sh.guns[static_cast<size_t>(grp)];
            ASSERT_GE(g.ammunition, 0);
            ASSERT_GE(g.rateOfFire, 0.0f);  // the computer never marks its groups as fired
        }
        // Damage only grows and flotation only falls: a ship afloat and in action now was so
        // at its turn, and gave orders.
        const bool ordered = sh.flotation != 0 && sh.damage <= 100;
        // Full speed (the maximum may have fallen since, to hits taken later in the phase);
        // surprised, no new speed at all.
        if (ordered && s.surpriseMinutes == 0) {
            ASSERT_GE(sh.orderedSpeed, sh.maxSpeed);
            ASSERT_LE(sh.orderedSpeed, was.maxSpeed);
        } else if (ordered) {
            ASSERT_EQ(sh.orderedSpeed, was.orderedSpeed);
        }
        if (sh.aiShoalTurns == 2 && was.aiShoalTurns != 2) ++r.shoalTurns;
        if (ordered && sh.damage > 75 && sh.orderedCourse != was.orderedCourse) ++r.retreats;
    }
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        const TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
        const TorpedoSpread& was = before.spreads[static_cast<size_t>(k)];
        if (!sp.inUse() || was.inUse()) continue;
        SCOPED_TRACE("battle " + std::to_string(battle) + " spread " + std::to_string(k));
        ++r.spreads;
        const int t = static_cast<int>(sp.target);
        ASSERT_TRUE(t >= 1 && t <= s.count());
        const int n = static_cast<int>(sp.countAndDiameter);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 50);
        ASSERT_GT(sp.speed, 0.0f);
        ASSERT_TRUE(std::isfinite(sp.course) && sp.course >= 0 && sp.course < 360);
        ASSERT_TRUE(std::isfinite(sp.spreadAngle) && sp.spreadAngle >= 0);
        ASSERT_GE(sp.timeToTarget, 0.0f);
        ASSERT_GE(sp.endTime, sp.launchTime);
        ASSERT_EQ(sp.launchTime, s.battleTime);
        ASSERT_LE(sp.range, s.visibility);
        ASSERT_LE(sp.range, 99.0f);
    }
}

TEST(ComputerSoak, RandomBattlesKeepTheirInvariants) {
    const int battles = kvtest::soakBattles(25);
    Reached reached;
    Random dice(20261213);
    for (int battle = 0; battle < battles; ++battle) {
        auto s = std::make_unique<BattleState>();
        randomBattle(*s, dice);
        s->visibility = 4 + dice.next() * 12;
        if (dice.next() < 0.3f) s->surpriseMinutes = static_cast<float>(fnRandInt(dice, 4));
        HeadlessBackend backend;
        Display display;
        Console con(display, backend);
        con.setFast(true);
        con.screen(ScreenMode::Text);
        Random rnd(static_cast<uint64_t>(battle) + 7);
        Game g{*s, con, rnd};

        auto before = std::make_unique<BattleState>();
        CyclePhases phases;
        phases.reached = [&](Game& game, CyclePoint p) {
            if (p == CyclePoint::OrderPhase) {
                *before = game.s;
                if (game.s.surpriseMinutes > 0) ++reached.surprisedMinutes;
            } else if (p == CyclePoint::Resolution) {
                ++reached.minutes;
                if (game.s.gunfireThisMinute == 1) ++reached.salvoMinutes;
                checkOrders(game.s, *before, battle, reached);
            }
            for (int k = 1; k <= game.s.count(); ++k) {
                const Ship& sh = game.s.ship(k);
                ASSERT_TRUE(std::isfinite(sh.x) && std::isfinite(sh.y)) << where(battle, game.s, k);
                ASSERT_TRUE(std::isfinite(sh.damage) && std::isfinite(sh.flotation));
            }
        };
        playComputerBattle(g, 60, phases, true);
        if (HasFatalFailure()) return;
    }
    // Each kind of order was given somewhere in the run.
    EXPECT_GT(reached.minutes, 100);
    EXPECT_GT(reached.salvoMinutes, 20);
    EXPECT_GT(reached.spreads, 5);
    EXPECT_GT(reached.shoalTurns, 0);
    EXPECT_GT(reached.surprisedMinutes, 0);
    EXPECT_GT(reached.retreats, 0);
}

}  // namespace
}  // namespace kvtest

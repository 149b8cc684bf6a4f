// Many random battles in which ships fire torpedoes through the fire-control dialogue, answered
// at random by a player that reads the prompt, and the spreads run minute by minute through the
// torpedo phase; the invariants of the spread table and the ships are checked after every minute.
// KV_SOAK_BATTLES sets the number of battles for a longer run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "combat/torpedo_fire.h"
#include "core/game.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "sim/movement.h"
#include "sim/torpedo_runs.h"
#include "tests/support/random_battle.h"
#include "tests/support/typing_player.h"

using namespace kv;

namespace {

// Orders are given only up to minute 40 (two thirds of 60), so the last 20 minutes let every
// spread run out before the end-of-battle checks.
constexpr int kMinutes = 60;
// Battle b uses seed kFirstSeed + b, so a failure's message names the seed that reproduces it.
constexpr uint64_t kFirstSeed = 20261213;

using kvtest::chance;
using kvtest::uniform;
// fnRandInt draws 1 to N here, as the minus one shows, so each option is picked at index 0 to N-1;
// an option listed twice is picked twice as often.
template <size_t N>
const char* pick(Random& r, const char* const (&options)[N]) {
    return options[static_cast<size_t>(fnRandInt(r, static_cast<float>(N)) - 1)];
}

// A player at the keyboard of the fire-control dialogue: reads the prompt left of the cursor and
// types an answer chosen at random among the sensible and the senseless.
class TorpedoPlayer final : public kvtest::TypingPlayer {
public:
    // The player holds references, so the display, random stream and battle state must outlive it;
    // the state is read only to choose target names.
    TorpedoPlayer(const Display& d, Random& r, const BattleState& s) : d_(d), r_(r), s_(s) {}

private:
    const Display& d_;
    Random& r_;
    const BattleState& s_;

    // The carriage return ends the typed line as Enter would.
    void typeLine(const std::string& text) { type(text + "\r"); }
    void answer() override {
        // cursorCol is 1-based, so a cursor in column 15 yields the first 14 characters of its
        // row; the prompt is matched in that text, so the branch order decides overlapping
        // prompts.
        const std::string p = rowText(d_, d_.cursorRow()).substr(0, static_cast<size_t>(d_.cursorCol() - 1));
        const auto has = [&p](const char* t) { return p.find(t) != std::string::npos; };
        if (has("Enter Target:")) {
            // The first letters of a ship's name, any ship's, or nothing (the first enemy).
            const int t = fnRandInt(r_, s_.shipCount);
            const std::string& name = s_.ship(t).name;
            // The prefix is 1 to size letters long: for "Cship 3" (size 7) between "C" and the
            // whole name. Names repeat their first letter every 26 ships, so a short prefix can
            // match several.
            typeLine(chance(r_, 0.15f) ? "" : name.substr(0, static_cast<size_t>(fnRandInt(r_, static_cast<float>(name.size())))));
        } else if (has("manually")) {
            typeLine(chance(r_, 0.7f) ? "y" : "n");
        } else if (has("Low):")) {
            // Both cases of each letter, an unknown letter and an empty line, so the dialogue's
            // rejection and defaults are exercised too.
            static constexpr const char* speeds[] = {"h", "M", "l", "L", "x", ""};
            typeLine(pick(r_, speeds));
        } else if (has("override")) {
            // Out-of-range, negative and non-numeric courses as well as sensible ones.
            static constexpr const char* courses[] = {"45", "359.5", "-20", "400", "abc", "0"};
            typeLine(pick(r_, courses));
        } else if (has("Spread angle")) {
            static constexpr const char* spreads[] = {"", "", "0", "2.5", "-1", "abc", "0.01"};
            typeLine(pick(r_, spreads));
        } else {  // the number of torpedoes
            static constexpr const char* counts[] = {"1", "2", "3", "4", "6", "12", "2.7", "-1", "", "0", "x"};
            typeLine(pick(r_, counts));
        }
    }
};

// Builds a battle whose ranges differ from the shared generator's: a single ship side is allowed,
// and there are sunk, stranded and out-of-action ships and batteries with few or no tubes.
void randomBattle(BattleState& s, Random& r) {
    // Assigning a fresh state first leaves nothing from the previous battle before the clearing
    // call.
    s = BattleState{};
    clearBattleState(s);
    setJamSideNames(s);
    s.displayMode = chance(r, 0.5f) ? 3.0f : 2.0f;
    s.computerOpponent = chance(r, 0.5f) ? 1.0f : 0.0f;
    // One battle in five has visibility 999; the rest 1 to 12.
    s.visibility = chance(r, 0.2f) ? 999.0f : uniform(r, 1, 12);
    const float area = uniform(r, 0.5f, 6);
    // 1 + (1 to MAX_SHIPS - 1) gives 2 to MAX_SHIPS ships, but sides are drawn at random and may
    // all agree.
    const int n = 1 + fnRandInt(r, MAX_SHIPS - 1);
    s.shipCount = static_cast<float>(n);
    for (int i = 1; i <= n; ++i) {
        Ship& sh = s.ship(i);
        sh.name = std::string(1, static_cast<char>('A' + (i - 1) % 26)) + "ship " + std::to_string(i);
        sh.side = chance(r, 0.5f) ? 1.0f : 0.0f;
        sh.x = uniform(r, -area, area);
        sh.y = uniform(r, -area, area);
        sh.length = uniform(r, 250, 900);
        sh.beam = sh.length * uniform(r, 0.09f, 0.14f);
        sh.maxSpeed = uniform(r, 0, 36);
        sh.speed = uniform(r, 0, sh.maxSpeed);
        sh.orderedSpeed = sh.speed;
        sh.course = std::floor(uniform(r, 0, 360));
        sh.orderedCourse = sh.course;
        // 10% sunk (0), 5% at 1000, the rest 1 to 80 whole points.
        sh.flotation = chance(r, 0.1f) ? 0.0f : chance(r, 0.05f) ? 1000.0f : std::floor(uniform(r, 1, 80));
        sh.turnRate = chance(r, 0.1f) ? -1.0f : uniform(r, 5, 60);
        // One ship in ten starts with damage from 100 to 150.
        sh.damage = chance(r, 0.1f) ? uniform(r, 100, 150) : uniform(r, 0, 99);
        sh.damageFactor = uniform(r, 0, 5);
        sh.shipsInGroup = static_cast<float>(fnRandInt(r, 4));
        // fnRandInt gives 1 to 4, so minus 2 yields -1 to 2.
        sh.detected = static_cast<int16_t>(fnRandInt(r, 4) - 2);  // -1 to 2
        for (int k = 1; k <= GUN_GROUPS; ++k) {
            TurretGroup& grp = sh.guns[static_cast<size_t>(k)];
            grp.turrets = static_cast<int16_t>(fnRandInt(r, 4) - 1);
            grp.ammunition = static_cast<int16_t>(fnRandInt(r, 400) - 1);
            grp.magazines = static_cast<float>(fnRandInt(r, 4) - 1) + (chance(r, 0.2f) ? 0.5f : 0.0f);
            grp.shellWeight = uniform(r, 50, 2700);
        }
        TorpedoBattery& t = sh.torpedoes;
        t.mounts = static_cast<int16_t>(fnRandInt(r, 4) - 1);
        t.tubesPerMount = static_cast<int16_t>(fnRandInt(r, 5));
        // fnRandInt(mounts * tubes + 1) - 1 ranges 0 to mounts * tubes: 2 mounts of 3 tubes give 0
        // to 6 loaded, and no mounts give 0.
        t.loaded = static_cast<float>(fnRandInt(r, static_cast<float>(t.mounts * t.tubesPerMount + 1)) - 1);
        t.reloads = static_cast<int16_t>(fnRandInt(r, 9) - 1);
        t.reloadRate = chance(r, 0.5f) ? 0.0f : 0.5f;
        t.diameter = chance(r, 0.5f) ? 21.0f : 24.0f;
        t.warhead = uniform(r, 200, 1000);
        // A zero speed stands for a setting the battery lacks; any of the three may be missing.
        t.lowSpeed = chance(r, 0.3f) ? 0.0f : uniform(r, 25, 36);
        t.lowRun = uniform(r, 5, 15);
        t.mediumSpeed = chance(r, 0.5f) ? 0.0f : uniform(r, 36, 42);
        t.mediumRun = static_cast<int16_t>(fnRandInt(r, 10));
        t.highSpeed = chance(r, 0.4f) ? 0.0f : uniform(r, 42, 50);
        t.highRun = uniform(r, 1, 6);
    }
    // 0 to 5 shoals, each drawn only for the slots in use.
    s.shoalCount = static_cast<int16_t>(fnRandInt(r, 6) - 1);
    for (int k = 1; k <= s.shoalCount; ++k) {
        const auto i = static_cast<size_t>(k);
        s.shoalX[i] = uniform(r, -8, 8);
        s.shoalY[i] = uniform(r, -8, 8);
        s.shoalRadiusSquared[i] = uniform(r, 0.01f, 0.5f);
    }
}

// Only these fields are checked for NaN or infinity after each minute; positions and damage are
// among them.
bool finite(const Ship& sh) {
    for (float v : {sh.x, sh.y, sh.flotation, sh.damage, sh.maxSpeed, sh.turnRate, sh.damageFactor,
                    sh.shipsInGroup, sh.orderedCourse, sh.torpedoes.loaded})
        if (!std::isfinite(v)) return false;
    return true;
}

// What the run reached: each must happen for the run to prove anything.
struct Reached {
    // Summed over all battles; each must end above zero, or the run never reached that outcome.
    int spreadsFired = 0, shipsHit = 0, shipsLost = 0, wakesSighted = 0, runOut = 0, manual = 0;
};

TEST(TorpedoSoak, RandomTorpedoFireKeepsTheSpreadTableAndTheShipsSound) {
    Reached reached;
    // 12 battles unless KV_SOAK_BATTLES sets a positive number.
    for (int b = 0; b < kvtest::soakBattles(12); ++b) {
        const uint64_t seed = kFirstSeed + static_cast<uint64_t>(b);
        // Separate streams for the battle, the game's own draws and the keys, so a change in how
        // many draws one part takes does not shift the others.
        Random world(seed), rules(seed * 7919), keys(seed * 104729);
        BattleState s;
        randomBattle(s, world);
        Display display;
        // The player is the console's backend: each key the console waits for comes from answer().
        TorpedoPlayer player(display, keys, s);
        Console con(display, player);
        con.setFast(true);
        con.screen(ScreenMode::EGA);
        Game g{s, con, rules};
        const int n = s.count();

        for (int minute = 1; minute <= kMinutes; ++minute) {
            const std::string where = "seed " + std::to_string(seed) + " minute " + std::to_string(minute);
            s.battleTime = static_cast<float>(minute);
            // Orders: in the first two thirds of the battle, ships afloat fire now and then.
            for (int k = 1; k <= n && minute <= kMinutes * 2 / 3; ++k) {
                Ship& sh = s.ship(k);
                // Sunk ships never fire; afloat ones fire with chance 0.3, drawn from the world
                // stream only for them.
                if (sh.flotation == 0 || !chance(world, 0.3f)) continue;
                s.currentShip = static_cast<int16_t>(k);
                // A full copy of the state, so each slot and the ship's load can be compared after
                // the dialogue.
                const BattleState before = s;
                fireTorpedoes(g);
                int made = 0;
                for (int j = 1; j <= MAX_SPREADS; ++j) {
                    const TorpedoSpread &now = s.spreads[static_cast<size_t>(j)],
                                        &was = before.spreads[static_cast<size_t>(j)];
                    if (now.countAndDiameter == was.countAndDiameter) continue;
                    ++made;
                    // A new spread must take the lowest free slot: its own slot was free and every
                    // lower one in use.
                    ASSERT_LE(was.countAndDiameter, 0) << where << ": slot " << j << " was taken";
                    for (int i = 1; i < j; ++i)
                        ASSERT_GT(before.spreads[static_cast<size_t>(i)].countAndDiameter, 0)
                            << where << ": slot " << i << " was free before " << j;
                    // The whole part is the number fired and the fraction the diameter over 100:
                    // four 21-inch torpedoes give 4.21, and loaded drops by exactly 4.
                    const float fired = std::floor(now.countAndDiameter);
                    ASSERT_NEAR(now.countAndDiameter - fired, sh.torpedoes.diameter / 100, 1e-4) << where;
                    ASSERT_EQ(sh.torpedoes.loaded, before.ship(k).torpedoes.loaded - fired) << where;
                    ASSERT_TRUE(now.target >= 1 && now.target <= s.shipCount) << where;
                    ASSERT_NE(s.ship(static_cast<int>(now.target)).side, sh.side) << where;
                    ASSERT_TRUE(std::isfinite(now.course) && std::isfinite(now.spreadAngle) &&
                                now.spreadAngle >= 0 && std::isfinite(now.timeToTarget))
                        << where << " course " << now.course << " spread " << now.spreadAngle;
                    ASSERT_EQ(now.launchTime, s.battleTime) << where;
                    ++reached.spreadsFired;
                    // A spread with no running time is counted as aimed by hand.
                    if (now.timeToTarget == 0) ++reached.manual;
                }
                // One order makes at most one spread; when it makes none, the tubes keep their
                // load.
                ASSERT_LE(made, 1) << where;
                if (made == 0) {
                    ASSERT_EQ(sh.torpedoes.loaded, before.ship(k).torpedoes.loaded) << where;
                }
                ASSERT_GE(sh.torpedoes.loaded, 0) << where;
            }

            resolveShipMovement(g);

            // Snapshot after movement, so the checks below see only what the torpedo phase
            // changed.
            const BattleState before = s;
            bool anyInUse = false;
            bool sideTargeted[2] = {false, false};
            // A slot above 1 holds at least one torpedo; the sides of their targets mark which
            // ships may be hit.
            for (int j = 1; j <= MAX_SPREADS; ++j) {
                const TorpedoSpread& sp = s.spreads[static_cast<size_t>(j)];
                if (sp.countAndDiameter > 1) {
                    anyInUse = true;
                    sideTargeted[s.ship(static_cast<int>(sp.target)).sideIndex()] = true;
                }
            }
            runTorpedoPhase(g);

            // The running flag is -1 when any spread was in the water before the phase, 0 when
            // none was.
            ASSERT_EQ(s.torpedoesRunning, anyInUse ? -1 : 0) << where;
            for (int j = 1; j <= MAX_SPREADS; ++j) {
                const TorpedoSpread &sp = s.spreads[static_cast<size_t>(j)],
                                    &was = before.spreads[static_cast<size_t>(j)];
                const std::string at = where + " slot " + std::to_string(j);
                // A slot is in use or free, never left half spent; spreads only lose torpedoes.
                ASSERT_TRUE(sp.countAndDiameter == 0 || sp.countAndDiameter > 1) << at << " " << sp.countAndDiameter;
                ASSERT_LE(sp.countAndDiameter, was.countAndDiameter) << at;
                if (sp.countAndDiameter > 1) {
                    // A spread still in use must not have reached its end time.
                    ASSERT_GT(sp.endTime, s.battleTime) << at << ": ran past its end";
                    ASSERT_TRUE(std::isfinite(sp.x) && std::isfinite(sp.y) && std::isfinite(sp.missDistance) &&
                                std::isfinite(sp.timeToTarget))
                        << at;
                    ASSERT_TRUE(sp.wakesSighted == 0 || sp.wakesSighted == 1) << at;
                    if (was.wakesSighted == 0 && sp.wakesSighted == 1) ++reached.wakesSighted;
                }
                // A spread that vanished once its end time had come counts as having run out.
                if (was.countAndDiameter > 1 && sp.countAndDiameter == 0 && was.endTime <= s.battleTime)
                    ++reached.runOut;
            }
            for (int i = 1; i <= n; ++i) {
                const Ship &sh = s.ship(i), &was = before.ship(i);
                const std::string at = where + " ship " + std::to_string(i);
                ASSERT_TRUE(finite(sh)) << at;
                // A broken keel sets the damage to half of it plus 50, which lowers it beyond 100,
                // though never to 100 or below.
                ASSERT_TRUE(sh.damage >= was.damage || (was.damage > 100 && sh.damage > 100))
                    << at << " damage " << was.damage << " -> " << sh.damage;
                // Flotation, group size, top speed and the size of the turn rate may only fall;
                // group size stays at least 1.
                ASSERT_LE(sh.flotation, was.flotation) << at;
                ASSERT_TRUE(sh.shipsInGroup >= 1 && sh.shipsInGroup <= was.shipsInGroup) << at;
                ASSERT_TRUE(sh.maxSpeed >= 0 && sh.maxSpeed <= was.maxSpeed) << at;
                ASSERT_LE(std::fabs(sh.turnRate), std::fabs(was.turnRate)) << at;
                // A ship on a side no spread aims at, or one already sunk, keeps its damage and
                // ordered course.
                if (!sideTargeted[sh.sideIndex()] || was.flotation == 0) {
                    ASSERT_EQ(sh.damage, was.damage) << at << ": not in any spread's way";
                    ASSERT_EQ(sh.orderedCourse, was.orderedCourse) << at;
                }
                if (sh.damage != was.damage) ++reached.shipsHit;
                if (sh.shipsInGroup < was.shipsInGroup) ++reached.shipsLost;
            }
            // The phase leaves no torpedo flooding pending.
            ASSERT_EQ(s.floodingFromTorpedo, 0) << where;
        }
        // The last third of the battle fires nothing: every spread has left the water.
        for (int j = 1; j <= MAX_SPREADS; ++j)
            ASSERT_EQ(s.spreads[static_cast<size_t>(j)].countAndDiameter, 0) << "seed " << seed << " slot " << j;
        // With no orders after minute 40, nothing may still be running at the end.
        ASSERT_EQ(s.torpedoesRunning, 0);
    }
    // Each outcome must occur at least once over the whole run.
    EXPECT_GT(reached.spreadsFired, 0);
    EXPECT_GT(reached.manual, 0);
    EXPECT_GT(reached.shipsHit, 0);
    EXPECT_GT(reached.shipsLost, 0);
    EXPECT_GT(reached.wakesSighted, 0);
    EXPECT_GT(reached.runOut, 0);
    // The totals are printed so a longer run shows how much each path was reached.
    std::printf("spreads fired %d (without a running time %d), ships hit %d, ships lost from groups %d, "
                "wakes sighted %d, runs ended %d\n",
                reached.spreadsFired, reached.manual, reached.shipsHit, reached.shipsLost,
                reached.wakesSighted, reached.runOut);
}

}  // namespace

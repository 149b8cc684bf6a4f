// The status display of a battle of 50 ships with 40 shoals, drawn into the headless display for
// each ship in turn, in the EGA and VGA screens; and the panel redraw after an order.
#include <benchmark/benchmark.h>

#include <string>

#include "core/battle_state.h"
#include "core/game.h"
#include "core/random.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "ui/status.h"

namespace {

using namespace kv;

// Builds a battle that gives the status display something in every field. Ships alternate sides by
// index parity, damage equals the index, and every seventh ship gets a turn rate of -1. Group 3 of
// each even ship has no turrets. Group 1 of each ship is assigned to the next ship, wrapping
// around (ship 3 targets 4, the last ship targets 1). The shoals lie on a grid eight columns wide,
// spaced 3 apart.
void fillBattle(BattleState& s, float mode) {
    clearBattleState(s);
    setJamSideNames(s);
    s.displayMode = mode;
    s.computerOpponent = 1;
    s.battleTime = 42;
    s.shipCount = MAX_SHIPS;
    for (int i = 1; i <= MAX_SHIPS; ++i) {
        Ship& sh = s.ship(i);
        sh.name = "Battlecruiser " + std::to_string(i);
        sh.side = static_cast<float>(i % 2);
        sh.flotation = 80;
        sh.damage = static_cast<float>(i);
        sh.shipsInGroup = static_cast<float>(1 + i % 3);
        sh.maxSpeed = 30;
        sh.turnRate = i % 7 == 0 ? -1.0f : 25.0f;
        sh.radar = 3;
        sh.course = static_cast<int16_t>(i * 7 % 360);
        sh.orderedCourse = static_cast<float>(i * 11 % 360);
        sh.speed = 20;
        sh.orderedSpeed = 25;
        sh.x = static_cast<float>(i % 10) * 2.0f;
        sh.y = static_cast<float>(i / 10) * 2.0f;
        for (int k = 1; k <= GUN_GROUPS; ++k) {
            TurretGroup& tg = sh.guns[static_cast<size_t>(k)];
            tg.turrets = static_cast<int16_t>(k == 3 && i % 2 == 0 ? 0 : 2);
            tg.calibre = 11;
            tg.ammunition = 400;
            tg.assignedTarget = static_cast<int16_t>(k == 1 ? (i % MAX_SHIPS) + 1 : 0);
        }
        sh.torpedoes.mounts = 2;
        sh.torpedoes.diameter = 21;
        sh.torpedoes.loaded = 6;
        sh.torpedoes.reloads = 6;
    }
    s.shoalCount = MAX_SHOALS;
    for (int k = 1; k <= MAX_SHOALS; ++k) {
        s.shoalX[static_cast<size_t>(k)] = static_cast<float>(k % 8) * 3.0f + 0.7f;
        s.shoalY[static_cast<size_t>(k)] = static_cast<float>(k / 8) * 3.0f + 0.4f;
        s.shoalRadiusSquared[static_cast<size_t>(k)] = 0.25f;
    }
}

// Every iteration draws the full status display for one ship and flushes it to the headless
// backend. The current ship advances on each pass, so the timing averages over all ships rather
// than repeating one cached case. Reading a panel cell through DoNotOptimize keeps the drawing
// from being discarded.
void statusDisplay(benchmark::State& state, ScreenMode screen, float mode) {
    HeadlessBackend backend;
    Display display;
    Console con(display, backend);
    con.screen(screen);
    BattleState s;
    fillBattle(s, mode);
    ScriptedRandom rnd;
    Game g{s, con, rnd};
    int ship = 0;
    for (auto _ : state) {
        // Cycles through ships 1 to MAX_SHIPS: a counter of 0 gives ship 1, and a counter of
        // MAX_SHIPS gives ship 1 again.
        s.currentShip = static_cast<int16_t>(ship % MAX_SHIPS + 1);
        ++ship;
        showStatus(g);
        con.flush();  // what the player's screen receives before the prompt waits
        benchmark::DoNotOptimize(display.cell(1, 54));
    }
}

// Each screen is paired with its own displayMode value, 2 for EGA and 3 for VGA, which fillBattle
// stores in the battle.
void BM_ShowStatusEGA(benchmark::State& state) { statusDisplay(state, ScreenMode::EGA, 2); }
void BM_ShowStatusVGA(benchmark::State& state) { statusDisplay(state, ScreenMode::VGA, 3); }

// Uses the same setup as the EGA case but stays on ship 1, so only the panel redraw is measured,
// not the whole status display.
void BM_RedrawStatusPanel(benchmark::State& state) {
    HeadlessBackend backend;
    Display display;
    Console con(display, backend);
    con.screen(ScreenMode::EGA);
    BattleState s;
    fillBattle(s, 2);
    ScriptedRandom rnd;
    Game g{s, con, rnd};
    s.currentShip = 1;
    for (auto _ : state) {
        redrawStatusPanel(g);
        con.flush();
        benchmark::DoNotOptimize(display.cell(5, 54));
    }
}

BENCHMARK(BM_ShowStatusEGA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowStatusVGA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawStatusPanel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

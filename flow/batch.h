#pragma once
// Batch battles for scenario designers: many battles of one scenario with the computer commanding
// both sides, headless and without pauses, and what became of every ship.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/battle_state.h"
#include "core/game.h"
#include "core/scenario_settings.h"
#include "flow/game_cycle.h"
#include "flow/situation.h"

namespace kv {

struct BatchOptions {
    int battles = 100;
    uint64_t seed = 1;
    float visibility = 10;  // 0 or less: unlimited (999), as at the setup prompt
    float minutes = 120;    // a battle still going after this minute is stopped and drawn
    int jobs = 1;           // threads
    bool printText = false; // the battles' messages are printed to a screen nobody sees (slower)
    // "Continue game? " answered yes: a battle ends only when a side has nothing left in action
    // or at the minute limit, so forces that part and meet again fight on.
    bool goOn = false;
    // The action's situation (its settings file): the surprised side stays surprised for its
    // minutes, later ships join at their minute. Empty: none.
    ScenarioSettings settings;
    std::array<Opponent, 2> opponent{};  // the opponent commanding each side
};

// A ship's turn with the computer commanding both sides: a ship of side 0 gets its orders with
// every side exchanged, so that it commands side 1 as the computer always does.
void computerTurnForEither(Game& g);
// Plays the battle in `g` from its first minute with the computer commanding both sides, until a
// side has nothing left in action, the ships disengage (and do not go on) or the minute limit
// (when above 0) has been played; no final report. The other phases are taken from `phases`.
// Quiet: the messages scroll through the bottom row of the screen alone and the contacts are
// not reported (nobody reads them). With `situation`, its surprise holds only the surprised side's
// ships (surpriseMinutes already drawn) and its later ships join at their minute (already held).
void playComputerBattle(Game& g, float minuteLimit, CyclePhases phases = CyclePhases(),
                        bool quiet = false, bool goOn = false, Situation* situation = nullptr);

// A ship's fate at the end of a battle: sunk; out of action aground (wrecked) or afloat
// (crippled); or still afloat or aground and in action.
enum class ShipFate : uint8_t { Sunk = 0, Wrecked = 1, Crippled = 2, Afloat = 3 };
inline constexpr int SHIP_FATES = 4;
ShipFate shipFate(const Ship& ship);

struct BattleOutcome {
    int winner = -1;    // the side left with ships in action when the other has none; -1 drawn
    float minutes = 0;  // minutes fought
    std::array<ShipFate, MAX_SHIPS + 1> fate{};
    std::array<float, MAX_SHIPS + 1> damage{};
    std::array<float, MAX_SHIPS + 1> shipsLost{};  // ships of the entry sunk or lost from its group
};

struct ShipTotals {
    std::string name;
    int side = 0;
    std::array<int, SHIP_FATES> fates{};  // battles ending in each fate
    double damage = 0;                    // summed over the battles
    double shipsLost = 0;                 // summed over the battles
};

struct BatchTotals {
    int battles = 0;
    std::vector<ShipTotals> ships;  // in ship order
    std::array<int, 2> wins{};
    int draws = 0;
    double minutes = 0;  // summed over the battles
};

// Reads a scenario file from any folder and the land file it names from the same folder. False
// with one line naming the file and the fault.
bool loadBatchScenario(const std::string& path, BattleState& out, std::string& error);

// The seed of battle `battle` (from 0) of a batch seeded with `seed`.
uint64_t battleSeed(uint64_t seed, int battle);

// One battle of the scenario, the computer commanding both sides.
BattleOutcome runBatchBattle(const BattleState& scenario, const BatchOptions& o, int battle);

// Adds one battle's outcome to the totals (made for the scenario's ships).
void addOutcome(BatchTotals& totals, const BattleOutcome& outcome);
BatchTotals emptyTotals(const BattleState& scenario);

// Every battle on o.jobs threads; the totals do not depend on the number of threads.
// `progress` (may be empty) is called on the calling thread with the battles done so far, a few
// times a second and once at the end.
BatchTotals runBatch(const BattleState& scenario, const BatchOptions& o,
                     const std::function<void(int)>& progress = {});

std::string formatTotals(const BatchTotals& t, const BatchOptions& o, const std::string& title);
// The totals as one JSON document; a number JSON cannot hold is written as null and named in
// `warnings`.
std::string formatTotalsJson(const BatchTotals& t, const BatchOptions& o, const std::string& title,
                             std::vector<std::string>* warnings = nullptr);

}  // namespace kv

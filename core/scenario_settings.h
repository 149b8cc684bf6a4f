#pragma once
// The situation of an action that a scenario file cannot hold: who was surprised and for how
// long, ships that join the battle at a later minute, how long the action lasted, the suggested
// visibility, a title and a description. It is a small TOML text beside the scenario, NAME.KVS
// beside NAME.KV; a scenario without one plays as it always has, and programs that read only
// scenario files never look at it.
//
//   title = "Savo Island, night of 8-9 August 1942"
//   description = "..."
//   visibility = 5          # suggested, nautical miles (0: unlimited)
//   minutes = 60            # length of the action in the record
//   [surprise]
//   side = 1                # the side surprised, 1 or 2 as the setup lists them
//   minimum = 4             # minutes, drawn from minimum to maximum as the surprise entry does
//   maximum = 8
//   [[arrival]]
//   ship = "5TH BATTLE SQUADRON"
//   minute = 21             # the first minute the ship takes part in

#include <string>
#include <string_view>
#include <vector>

#include "core/battle_state.h"

namespace kv {

struct ShipArrival {
    std::string ship;  // its name, as in the scenario
    int minute = 0;    // 2 or later: the first minute in which it takes part
    int index = 0;     // its number in the scenario, once checked against it
};

struct ScenarioSettings {
    std::string title;
    std::string description;
    float visibility = -1;  // suggested visibility; below 0: none given (0 is unlimited)
    int minutes = 0;        // length of the action; 0: none given
    int surprisedSide = -1; // 0 or 1 (shown as 1 or 2); -1: nobody is surprised
    int surpriseMinimum = 0;
    int surpriseMaximum = 0;
    std::vector<ShipArrival> arrivals;

    bool hasVisibility() const { return visibility >= 0; }
};

// The extension of a settings file; its name is the scenario's.
inline constexpr const char* SETTINGS_EXTENSION = "KVS";
// Larger than any settings file a person writes.
inline constexpr size_t MAX_SETTINGS_BYTES = 64 * 1024;

// Reads a settings text. False with one line "LABEL:LINE: fault" (or "LABEL: fault").
bool parseScenarioSettings(std::string_view text, const std::string& label, ScenarioSettings& out,
                           std::string& error);

// Ties the arrivals to the ships of `s` (their index), refusing a ship that is not there, one
// named twice and a side none of whose ships is there from the start.
bool matchSettingsToScenario(ScenarioSettings& settings, const BattleState& s,
                             const std::string& label, std::string& error);

// Reads the settings of scenario NAME from folder `dir` (NAME.KVS, any case) and ties them to the
// scenario `s`. Without such a file: true and `found` false. A bad file: false with one line.
bool loadScenarioSettings(const std::string& dir, const std::string& name, const BattleState& s,
                          ScenarioSettings& out, bool& found, std::string& error);

}  // namespace kv

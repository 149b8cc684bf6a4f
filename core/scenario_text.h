#pragma once
// The text form of a scenario: a TOML document that people can read, diff and edit, turned into
// the stored fields of a battle and back, and the checks that tell whether a scenario is fit to
// play. Numbers are written so that text -> battle -> file gives back the bytes that were read:
// the 16-bit fields as the stored integer / 10 (or / 100), the single-precision values in the
// shortest form that reads back to the same value.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/battle_state.h"

namespace kv {

// One fault or warning. `line` is the line of a text file it refers to, 0 when there is none.
struct ScenarioNote {
    int line = 0;
    bool warning = false;
    std::string text;
};

// Where each value of a scenario text stands: for ship i (1..), keys such as "" (the [[ship]]
// header), "flotation", "Fwd" (the group's header) and "Fwd.trainLeft"; for spread j, its header.
struct ScenarioLines {
    std::vector<std::map<std::string, int>> ships;  // entry 0 unused
    std::vector<int> spreads;                       // entry 0 unused
    int land = 0;                                   // the land = line
    // The line of `key` of ship i, else of its group's header, else of the ship's header; 0 if
    // nothing is known.
    int lineOf(int ship, const std::string& key) const;
};

// The stored fields of `s` (ships 1..shipCount, the land file name, the spreads in use) as a TOML
// document. `title` goes into the opening comment.
std::string scenarioToText(const BattleState& s, const std::string& title);

// Reads a scenario text into `out` (cleared first). Every fault and warning goes to `notes` with
// its line, in line order; returns false when there is at least one fault (`out` is then not to
// be used). Includes the checks of checkScenario. `lines` (optional) receives where things stand.
bool scenarioFromText(std::string_view text, BattleState& out, std::vector<ScenarioNote>& notes,
                      ScenarioLines* lines = nullptr);

// Checks a battle read from a scenario (text or binary) for what the file format allows but the
// game cannot play or a scenario author would not mean: sides other than 0 and 1, spreads aimed at
// no ship (faults); ships without weapons, empty training arcs, duplicate names, a side without
// ships and the like (warnings). With `lines` the notes carry line numbers.
void checkScenario(const BattleState& s, std::vector<ScenarioNote>& notes,
                   const ScenarioLines* lines = nullptr);

// Warnings for ships of `s` that start strictly inside one of the shoals of `land`.
void checkShipsAgainstLand(const BattleState& s, const BattleState& land,
                           std::vector<ScenarioNote>& notes, const ScenarioLines* lines = nullptr);

// Warnings for a land file read into `land`: too few coastline entries to make land, shoals with
// a negative radius square.
void checkLand(const BattleState& land, std::vector<ScenarioNote>& notes);

// "LABEL:LINE: text" or "LABEL:LINE: warning: text" ("LABEL: ..." when the line is 0).
std::string formatNote(const std::string& label, const ScenarioNote& note);

// Compiles a scenario text to the bytes of a scenario file. False (and the notes) on a fault.
bool compileScenarioText(std::string_view text, std::vector<uint8_t>& bytes,
                         std::vector<ScenarioNote>& notes, ScenarioLines* lines = nullptr);

// The shortest text that reads back to exactly `v` ("1.5", "0.1", "1e+20", "nan"); always with a
// decimal point or an exponent, so that it reads as a TOML float.
std::string formatSingle(float v);
// A stored 16-bit value divided by 10^decimals, with that many decimals ("-0.5", "8.00").
std::string formatScaled(int stored, int decimals);

}  // namespace kv

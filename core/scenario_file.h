#pragma once
// Scenario and saved-game files (".kv"): a little-endian binary layout of 12 + 200 bytes a ship
// + 2 + 48 bytes a spread. A saved game is itself a scenario.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/battle_state.h"

namespace kv {

// No valid file comes near this size (the largest is 12 + 200 * 50 + 2 + 48 * 100 bytes).
inline constexpr size_t MAX_SCENARIO_BYTES = 1 << 20;
// The land file name of a battle without land, as files hold it.
inline constexpr const char* NO_LAND = "NONE    ";

// Decodes a whole file's bytes into `out` (cleared first). On a fault returns false and sets
// `error` to one line naming the file and the fault ("BISMARCK.KV: file ends inside ship 3 of 4").
// `used`, when given, gets the number of bytes the records took: any after them are not part of
// the battle (the game ignores them; the scenario tool warns of them).
bool decodeScenario(std::span<const uint8_t> bytes, const std::string& fileLabel,
                    BattleState& out, std::string& error, size_t* used = nullptr);
// Encodes the stored fields as a save writes them (spreads in use, compact, times relative to
// battleTime; landFileName "NONE    " when empty). `warnings` gets one line per value clamped
// to its 16-bit field.
std::vector<uint8_t> encodeScenario(const BattleState& s, std::vector<std::string>* warnings);

// Reads NAME.kv (the name matched without regard to case) into a fresh state and, on success
// only, moves its file fields into `s`. On failure `s` is untouched and `error` is one line.
bool loadScenario(BattleState& s, const std::string& name, std::string& error);

}  // namespace kv

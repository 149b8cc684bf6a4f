#pragma once
// Land files (".lnd"): coastline entries and shoal circles as a stream of numbers.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/battle_state.h"

namespace kv {

// No valid land file comes near this size (at most 100 pairs and 140 triples).
inline constexpr size_t MAX_LAND_BYTES = 1 << 20;

// Parses the text of a land file into the tables of `out` (its land tables cleared first).
// False on a fault, with `error` one line naming the label, the line and the fault
// ("BALTIC.LND: line 7: \"x12\" is not a number"). A text whose first pair has x = 99 names
// another land file: that is a fault here.
bool parseLandText(std::string_view text, const std::string& label, BattleState& out,
                   std::string& error);
// As above, but a first pair with x = 99 returns true with the named file in `*redirect` (and
// empty tables); `*redirect` is empty otherwise.
bool parseLandText(std::string_view text, const std::string& label, BattleState& out,
                   std::string& error, std::string* redirect);

// How reading a land file ended.
enum class LandRead { Loaded, Missing, Fault };

// Reads NAME.lnd (any case) from `dir` into the coastline and shoal tables of `s`, following the
// files it names one after another; a chain that comes back to a file already read is stopped.
// `namedBy` is the label of the file that named NAME ("A.LND"), empty when a scenario did.
// Missing: no such file and nothing named it (or NAME is empty); the tables are empty and
// `message` is empty. Fault: a bad file, a loop, a name that is not a plain file name, or a file
// named by another that does not exist; the tables are empty and `message` is one line naming
// the file, line and fault.
LandRead readLandFile(const std::string& dir, const std::string& name, BattleState& s,
                      std::string& message, const std::string& namedBy = "");

// Reads NAME.lnd (any case) into the coastline and shoal tables of `s`, following the files
// it names (a chain that comes back to a file already read is stopped). A missing file gives
// no land and no message, with coastPointCount 1. A bad file, a loop or a file named by another
// that does not exist leaves the tables empty and coastPointCount 0 (a battle without land), and
// `message` holds one line naming the file, line and fault; otherwise `message` is empty.
void loadLandFile(BattleState& s, const std::string& name, std::string& message);

}  // namespace kv

#pragma once
// Land files (".lnd"): coastline entries and shoal circles as a stream of numbers.

#include <string>
#include <string_view>

#include "core/battle_state.h"

namespace kv {

// Reads NAME.lnd (any case) into the coastline and shoal tables of `s`. A bad file leaves the
// battle landless; `message` then holds one line naming the file, line and fault (else empty).
// Parses the text of a land file into the tables of `out` (its land tables cleared first).
// False on a fault, with `error` one line naming the label, the line and the fault.
bool parseLandText(std::string_view text, const std::string& label, BattleState& out,
                   std::string& error);
void loadLandFile(BattleState& s, const std::string& name, std::string& message);

}  // namespace kv

#pragma once
// The action log of a battle, in Markdown: the scenario, the sides and the visibility, the
// events minute by minute, and the final report's table with each ship's tallies.

#include <string>

#include "report/battle_record.h"

namespace kv {

std::string actionLog(const BattleRecord& b);

// Markdown's marks in a text shown as they are.
std::string markdownText(const std::string& text);

}  // namespace kv

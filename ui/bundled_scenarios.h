#pragma once
// The scenarios that come with the game: scripts/play puts them in the player's folder, and a
// save never writes over them.

#include <string_view>

namespace kv {

// True when name (without extension, any case) is one of the bundled scenarios.
bool isBundledScenario(std::string_view name);

}  // namespace kv

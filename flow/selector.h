#pragma once
// The scenario selector: the files of the current directory with an extension, as a grid of
// names, one picked with the cursor keys.

#include <string>

#include "core/game.h"

namespace kv {

// Most names the grid shows; with more files the first ones in sorted order are shown.
inline constexpr int SELECTOR_MAX_NAMES = 100;

// The chosen name without its extension, or "" when there is no such file or the player
// pressed Escape. Leaves the text screen cleared, colours 7 on 0 (unchanged when there was
// nothing to choose).
std::string selectScenario(Game& g, const std::string& extension);

// One key of the selector's table: the new highlighted entry (1 to n) after the key with the
// given code (scan code of an extended key, 1..9 for a digit, else the character code).
int selectorMove(int selected, int code, int n);

}  // namespace kv

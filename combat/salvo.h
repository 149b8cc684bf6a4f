#pragma once
// Salvo resolution: hits, near misses and misses, shell by shell.

#include "core/game.h"

namespace kv {

void resolveSalvo(Game& g);

// Sets the text window to the prompt rows (23 to 25; 27 to 30 on the VGA screen) without
// clearing them; the cursor goes to the window's first row.
void usePromptWindow(Game& g);

}  // namespace kv

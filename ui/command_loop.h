#pragma once
// A ship's turn: the command prompt, its key table and the help pages.

#include "core/game.h"

namespace kv {

void runShipTurn(Game& g);
void commandPrompt(Game& g);
void waitForCommandKey(Game& g);
void returnFromInfoScreen(Game& g);
void switchSides(BattleState& s);

}  // namespace kv

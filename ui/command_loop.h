#pragma once
// A ship's turn: the command prompt, its key table and the help pages.

#include "core/game.h"

namespace kv {

// One ship's turn in the order phase (currentShip set by the caller). When the players decline
// to continue after "Q", the turn ends with BattleState::endAfterSave set: the caller then goes
// to the play-again choice without a final report.
void runShipTurn(Game& g);
// The end of a ship's turn, made by the game cycle after each runShipTurn: a ship whose flotation
// has dropped to 0 or below is reported as sinking (a line, a beep, 2 seconds) and set to 0.
// Sunk ships that were skipped at the start of their turn are skipped here too.
void endOfTurnCheck(Game& g);
// The prompt loop, from its head, until the turn ends ("0", Ins, "X", or "Q" not continued).
void commandPrompt(Game& g);
// An empty line, "Enter command:" on its own line, then any key into pendingKey.
void waitForCommandKey(Game& g);
// Ends an information screen ("A", "U", "W", "5") after waitForCommandKey. A key of "UWA50GF"
// is marked for the prompt to carry out at once when the screen returns to it, with the screen
// still showing (BattleState::dispatchNow; the prompt loop dispatches it, so screens never call
// back into the key table); any other key waits in pendingKey behind a new status display.
void returnFromInfoScreen(Game& g);
// Every ship changes sides.
void switchSides(BattleState& s);

}  // namespace kv

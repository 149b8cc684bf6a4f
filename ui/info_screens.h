#pragma once
// The force status ("5") and the ship data sheet ("A").

#include <string_view>

#include "core/game.h"

namespace kv {

// Every ship still afloat or aground, one line each; ends with waitForCommandKey and
// returnFromInfoScreen.
void showForceStatus(Game& g);
// Asks "Ship: " and shows the data sheet of the first ship whose name begins with the answer
// (any case; an empty answer is ship 1), or of `ship` when none does. The caller has cleared the
// screen and calls waitForCommandKey and returnFromInfoScreen afterwards.
void showShipData(Game& g, int ship);

// The first ship, in index order, whose name begins with text without regard to case; fallback
// when there is none.
int findShipByName(const BattleState& s, std::string_view text, int fallback);

}  // namespace kv

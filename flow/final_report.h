#pragma once
// The end of a battle: the final damage report and the choice of another battle.

#include <cstdint>
#include <string>

#include "core/game.h"

namespace kv {

// What the players chose when a battle ended.
enum class BattleEnd : int16_t {
    PlayAgain = 1,  // "P": start over from the title with a cleared state
    Quit = 2,       // "R": end the program
};

// The status of a ship in the final report: "Sunk", "Wrecked", "Crippled", "Aground", or its
// damage as "###%".
std::string finalStatus(const Ship& ship);

// Clears the screen, shows both sides' ships with their fate (a page at a time when a side has
// more ships than fit above the prompt), then runs playAgainPrompt.
BattleEnd finalReport(Game& g);

// "Enter 'P' to play again" / "or 'R' to return to DOS: ", asked until the answer is P or R (in
// either case). Also the end of a battle that the players stop after saving (no report).
BattleEnd playAgainPrompt(Game& g);

}  // namespace kv

#pragma once
// The context every operation of the rules takes: the battle, the console and the draws.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/battle_events.h"
#include "core/battle_state.h"
#include "core/random.h"
#include "platform/console.h"

namespace kv {

// The computer opponents: the classic one, which steers every ship straight for the enemy, and the
// tactician, which holds the range where its guns hurt most.
enum class Opponent : uint8_t { Classic = 0, Tactician = 1 };

// "classic" or "tactician".
std::string_view opponentName(Opponent o);
// False for any other name.
bool parseOpponent(std::string_view name, Opponent& out);

struct Game {
    BattleState& s;
    Console& con;
    RandomSource& rnd;
    BattleEvents* events = nullptr;  // who hears what happens; null in play
    // The opponent commanding each side (0 and 1) whenever the computer commands it.
    std::array<Opponent, 2> opponent{};
    // The computer commands both sides (batch battles), not only side 1 against a player.
    bool computerBothSides = false;

    // Whether the computer gives the orders of ships of this side (0 or 1).
    bool computerCommands(int side) const {
        return computerBothSides || (s.computerOpponent == 1 && side == 1);
    }
};

}  // namespace kv

/*
 * Maps Opponent values to names and back; an unknown name returns false and leaves out unchanged.
 */
#include "core/game.h"

namespace kv {

std::string_view opponentName(Opponent o) {
    return o == Opponent::Tactician ? "tactician" : "classic";
}

bool parseOpponent(std::string_view name, Opponent& out) {
    if (name == "classic") out = Opponent::Classic;
    else if (name == "tactician") out = Opponent::Tactician;
    else return false;
    return true;
}

}  // namespace kv

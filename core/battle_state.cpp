// The state of a new battle, and the names set when play begins.
#include "core/battle_state.h"

namespace kv {

void clearBattleState(BattleState& s) {
    s = BattleState{};
    s.positionName = {"", "Fwd", "Aft", "Stbd", "Port"};
    s.mapScale = 10;
}

void setJamSideNames(BattleState& s) {
    s.jamSideName = {"", "Right", "Left"};
}

}  // namespace kv

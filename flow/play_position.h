#pragma once
// Where a battle stands, as recordings and replays name it in their messages.

#include <string>

#include "core/battle_state.h"
#include "flow/game_cycle.h"

namespace kv {

// Kept up to date from the cycle's points: "title and setup", "minute 12 order phase", "minute
// 12 resolution", "final report"; with "battle 2, " in front from the second battle on.
class PlayPosition {
public:
    void newBattle();
    void reached(const BattleState& s, CyclePoint p);
    int battle() const { return battle_; }
    int minute() const { return minute_; }
    std::string label() const;

private:
    int battle_ = 0;
    int minute_ = 0;
    CyclePoint point_ = CyclePoint::Setup;
};

}  // namespace kv

// The battle, minute and point of the cycle reached.
#include "flow/play_position.h"

namespace kv {

// Called once before each battle's seed, so the first battle is numbered 1; the point and minute
// start again from the title.
void PlayPosition::newBattle() {
    ++battle_;
    point_ = CyclePoint::Setup;
    minute_ = 0;
}

void PlayPosition::reached(const BattleState& s, CyclePoint p) {
    point_ = p;
    // The minute is battleTime cut to a whole number; at OrderPhase the clock has already
    // advanced, so minute 14's order phase reads 14.
    minute_ = static_cast<int>(s.battleTime);
}

std::string PlayPosition::label() const {
    // Battle 1, or 0 before any newBattle, gets no prefix; battle 3 gives "battle 3, ".
    std::string out = battle_ > 1 ? "battle " + std::to_string(battle_) + ", " : "";
    const std::string m = "minute " + std::to_string(minute_);
    switch (point_) {
        case CyclePoint::Setup: return out + "the title and setup";
        case CyclePoint::OrderPhase: return out + "the " + m + " order phase";
        case CyclePoint::Resolution: return out + "the " + m + " resolution";
        case CyclePoint::BattleOver: return out + "the final report";
    }
    return out;
}

}  // namespace kv

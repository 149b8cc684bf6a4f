#pragma once
// What happens in a battle, told as it happens by the rules that make it happen: a sighting, a
// salvo, a hit and what it did, a torpedo launched or striking, a ship lost, sunk or aground.
// Play has nobody listening (Game::events is null); the after-action report listens while it
// replays a recording. A listener only hears: it never changes the battle.

#include <string>

#include "core/battle_state.h"

namespace kv {

class BattleEvents {
public:
    virtual ~BattleEvents() = default;
    // Detection reported ship `ship` as sighted (or, byRadar, as a radar contact).
    virtual void sighted(const BattleState&, int /*ship*/, bool /*byRadar*/) {}
    // A salvo of `shells` rounds from group `group` of `firer` at `target` (the salvo's values
    // set).
    virtual void salvoFired(const BattleState&, int /*firer*/, int /*group*/, int /*target*/,
                            float /*shells*/) {}
    // One shell of the salvo hit; its effects follow as damage() calls.
    virtual void shellHit(const BattleState&, int /*firer*/, int /*target*/, float /*calibre*/) {}
    // What a shell or torpedo did to `ship`, in the words shown to the players.
    virtual void damage(const BattleState&, int /*ship*/, const std::string& /*what*/) {}
    // A magazine of `ship` blew up.
    virtual void magazineExploded(const BattleState&, int /*ship*/) {}
    // Spread `spread` has just been launched by `firer` (its record filled in).
    virtual void torpedoesLaunched(const BattleState&, int /*firer*/, int /*spread*/) {}
    // `ship` sighted the wakes of spread `spread`.
    virtual void wakesSighted(const BattleState&, int /*ship*/, int /*spread*/) {}
    // One torpedo of spread `spread` struck `ship`; a dud does nothing more.
    virtual void torpedoHit(const BattleState&, int /*ship*/, int /*spread*/, bool /*dud*/) {}
    // Spread `spread` has left the water (spent, missed, at the end of its run or on a shoal).
    virtual void spreadEnded(const BattleState&, int /*spread*/) {}
    // One ship of the group `ship` stands for is lost (wrecked when the group is aground).
    virtual void lostFromGroup(const BattleState&, int /*ship*/, bool /*wrecked*/) {}
    // `ship` has sunk.
    virtual void sunk(const BattleState&, int /*ship*/) {}
    // `ship` ran aground.
    virtual void grounded(const BattleState&, int /*ship*/) {}
    // Five quiet minutes: the ships have disengaged.
    virtual void disengaged(const BattleState&) {}
    // Every ship changed side: the player took the second side against the computer, or "X".
    virtual void sidesSwitched(const BattleState&) {}
};

}  // namespace kv

#pragma once
// Gun orders, turret assignment and the firing of a salvo.

#include <string>

#include "core/game.h"

namespace kv {

// Whether a turret group may fire; later tests override earlier ones.
enum class GroupReadiness { Ready = 0, NoAmmunition = 1, AlreadyFired = 2, NoTurrets = 3 };
// Whether a ship may be engaged by a turret group.
enum class TargetCheck { Valid = 0, NotSighted = 1, OutOfRange = 2, OutOfArc = 3 };

// Range and bearing from the bow found by the target check (the bearing only once the target is
// within range).
struct TargetBearing {
    float range = 0;
    float relativeBearing = 0;
};

// The first afloat enemy of the current ship whose name begins with the reply, compared in upper
// case; an empty reply matches every name. 0 when none does.
int findTarget(const BattleState& s, const std::string& reply);

GroupReadiness checkGroupReady(const BattleState& s, int ship, int position);
// Checks target for turret position `position` of `ship`, reporting what it measured in `found`.
TargetCheck checkTarget(const BattleState& s, int ship, int target, int position,
                        TargetBearing* found = nullptr);

// How a gun order ends: back at the prompt, or (after an assignment) with the list of targets,
// which the command interface shows.
enum class GunOrderEnd { Done, ListTargets };
GunOrderEnd gunOrder(Game& g);
// Fires every turret position of the current ship that has a valid assigned target ("F", "0").
void fireAssignedGroups(Game& g);

// Aims turret group `group` of `firer` at `target`, `range` miles away: the salvo record gets the
// target, the group, the range, the target's aspect and the hit chance (taken before the mark),
// and the target is marked as fired on this minute. The player's salvos and the computer's both
// aim through here.
void aimSalvo(BattleState& s, int firer, int group, int target, float range);
// The player's salvo at targetShip from group salvo.fireDirection of currentShip, at the range
// the target check found: aimed, the shells drawn and spent, the panel shown, the group marked as
// fired, then resolved.
void fireSalvo(Game& g);
float targetAspectOf(const BattleState& s, int firer, int target);
float salvoHitChance(const BattleState& s, int firer, int target, float range);

}  // namespace kv

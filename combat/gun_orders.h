#pragma once
// Gun orders, turret assignment and the firing of a salvo.

#include "core/game.h"

namespace kv {

int checkGroupReady(const BattleState& s, int ship, int position);
int checkTarget(BattleState& s, int ship, int target, int position);
void gunOrder(Game& g);
// Fires every turret position of the current ship that has a valid assigned target ("F", "0").
void fireAssignedGroups(Game& g);
void fireSalvo(Game& g);
float targetAspectOf(const BattleState& s, int firer, int target);
float salvoHitChance(const BattleState& s, int firer, int target, float range);

}  // namespace kv
